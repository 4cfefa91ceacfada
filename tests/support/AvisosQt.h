#pragma once

// The warnings Qt and the program write to the log while one of these lives.

#include <QStringList>
#include <QtGlobal>

namespace testsupport {

class AvisosQt {
public:
    AvisosQt() : m_anterior(qInstallMessageHandler(&AvisosQt::guarda)) { lineas().clear(); }
    ~AvisosQt() { qInstallMessageHandler(m_anterior); }
    AvisosQt(const AvisosQt &) = delete;
    AvisosQt &operator=(const AvisosQt &) = delete;
    QString texto() const { return lineas().join(QLatin1Char('\n')); }
    bool vacio() const { return lineas().isEmpty(); }

private:
    static QStringList &lineas()
    {
        static QStringList l;
        return l;
    }
    static void guarda(QtMsgType tipo, const QMessageLogContext &, const QString &texto)
    {
        if (tipo == QtWarningMsg)
            lineas() << texto;
    }
    QtMessageHandler m_anterior;
};

} // namespace testsupport
