#pragma once
// The floor of "Generar Documento": what a bare program has to do for the same stamped receipt,
// with the libraries called directly. Each round saves the receipt and its lines in one SQLite
// transaction, opens the series' key from its file and seals the original string (RSA-SHA256 with
// OpenSSL), writes the pre-stamp XML, takes the stamp, stores it with its QR code (libqrencode, PNG),
// writes the final XML and draws the PDF (pdfMinimo). The texts come from a receipt the program
// generated, with the folio, the seal and the UUID put in; so is its page, copied each round with
// the round's folio, UUID, seal and QR code put in: no catalogs, no rights, no checks against the
// schema, no safe files, no layout.

#include "Referencia.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QUuid>
#include <QVariant>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <qrencode.h>
#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace referencia {

class GenerarMinimo {
public:
    // What the floor copies from a receipt the program generated and printed.
    struct Modelo {
        QString cadena;   // its original string
        QString xmlFinal; // its stamped XML
        int folio = 0;
        QString sello, uuid;
        QString textoQR; // the text of its QR code
        const platform::report::Document *doc = nullptr;
        QString controlFolio;       // the control of `doc` that prints the folio
        QList<QByteArray> imagenes; // the bytes of each picture of `doc`, in order (fuentesImagenes)
        QByteArray qr;              // the one of them that is its QR code
    };

    // "" when the floor is ready to run in `carpeta`; else what is wrong.
    QString prepara(const Modelo &m, const QString &carpeta, const QString &llave, const QByteArray &password)
    {
        m_m = m;
        m_carpeta = carpeta;
        m_llave = llave;
        m_password = password;
        m_folio = m.folio;
        const qsizetype desde = m.xmlFinal.indexOf(QStringLiteral("<cfdi:Complemento>"));
        const QString fin = QStringLiteral("</cfdi:Complemento>");
        const qsizetype hasta = m.xmlFinal.indexOf(fin, desde);
        if (desde < 0 || hasta < 0)
            return QStringLiteral("the model's XML has no stamp");
        m_complemento = m.xmlFinal.mid(desde, hasta + fin.size() - desde);
        m_previo = m.xmlFinal.left(desde) + m.xmlFinal.mid(hasta + fin.size());
        m_corte = desde;
        for (const QString &parte : {folioXml(m.folio), selloXml(m.sello)})
            if (m_previo.count(parte) != 1)
                return QStringLiteral("the model's XML does not hold %1 once").arg(parte);
        if (!m.cadena.contains(folioCadena(m.folio)) || !m.doc || !m.imagenes.contains(m.qr) ||
            !m.textoQR.contains(m.uuid) || !m.textoQR.endsWith(m.sello.right(8)))
            return QStringLiteral("the model is incomplete");
        // The same symbol as the program's, so that both draw and store as much.
        if (codigoQR(m.textoQR.toUtf8()).size() != QImage::fromData(m.qr).size())
            return QStringLiteral("the floor's QR code is not of the program's size");
        // The texts of the page each round writes its own values into.
        bool folioPuesto = false, uuidPuesto = false;
        for (int p = 0; p < m.doc->pages.size(); ++p)
            for (int k = 0; k < m.doc->pages.at(p).items.size(); ++k) {
                const auto &i = m.doc->pages.at(p).items.at(k);
                if (i.type != platform::report::PageItem::Type::Text)
                    continue;
                const QString t = renglones(i);
                const bool folio = i.name == m.controlFolio && t == QString::number(m.folio);
                const bool uuid = t.contains(m.uuid);
                if (folio || uuid || t.contains(m.sello))
                    m_puestos.append({p, k});
                folioPuesto = folioPuesto || folio;
                uuidPuesto = uuidPuesto || uuid;
            }
        if (!folioPuesto || !uuidPuesto)
            return QStringLiteral("the model's page does not print its folio and UUID");
        return abreBase();
    }

    // One receipt, from its save to its PDF; false when a step failed.
    bool ronda()
    {
        const int folio = ++m_folio;
        const QString cadena = QString(m_m.cadena).replace(folioCadena(m_m.folio), folioCadena(folio));
        const QString sello = sella(cadena);
        if (sello.isEmpty() || !guarda(folio, cadena, sello))
            return false;
        const QString previo = QString(m_previo)
                                   .replace(folioXml(m_m.folio), folioXml(folio))
                                   .replace(selloXml(m_m.sello), selloXml(sello));
        const QString xml = QStringLiteral("%1/A_%2.xml").arg(m_carpeta).arg(folio);
        if (!escribe(xml, previo))
            return false;
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        const QString timbre = QString(m_complemento).replace(m_m.uuid, uuid).replace(m_m.sello, sello);
        const QString texto = QString(m_m.textoQR).replace(m_m.uuid, uuid).chopped(8) + sello.right(8);
        m_qr = codigoQR(texto.toUtf8());
        QByteArray png;
        QBuffer b(&png);
        if (m_qr.isNull() || !b.open(QIODevice::WriteOnly) || !m_qr.save(&b, "PNG") ||
            !timbra(folio, uuid, timbre, png))
            return false;
        if (!escribe(xml, QString(previo).insert(m_corte, timbre)))
            return false;
        QList<QByteArray> imagenes = m_m.imagenes;
        std::replace(imagenes.begin(), imagenes.end(), m_m.qr, png);
        m_doc = *m_m.doc;
        for (const auto &[p, k] : m_puestos) {
            auto &i = m_doc.pages[p].items[k];
            const auto pon = [&](QString t) {
                if (i.name == m_m.controlFolio && t == QString::number(m_m.folio))
                    return QString::number(folio);
                return t.replace(m_m.uuid, uuid).replace(m_m.sello, sello);
            };
            i.text = pon(i.text);
            // The new text in lines as long as the model's, the last taking what is left.
            const QString t = pon(renglones(i));
            qsizetype desde = 0;
            for (int n = 0; n < i.lines.size(); ++n) {
                const qsizetype largo = n + 1 < i.lines.size() ? i.lines.at(n).text.size() : t.size() - desde;
                i.lines[n].text = t.mid(desde, largo);
                desde += largo;
            }
        }
        m_uuid = uuid;
        m_textoQR = texto;
        return pdfMinimo(m_doc, imagenes, pdf());
    }

    QString pdf() const { return m_carpeta + QStringLiteral("/piso.pdf"); }
    // The last round's folio, UUID, the text of its QR code and its page.
    int folio() const { return m_folio; }
    const QString &uuid() const { return m_uuid; }
    const QString &textoQR() const { return m_textoQR; }
    const platform::report::Document &pagina() const { return m_doc; }

private:
    static QString folioXml(int folio) { return QStringLiteral(" Folio=\"%1\"").arg(folio); }
    static QString folioCadena(int folio) { return QStringLiteral("|A|%1|").arg(folio); }
    static QString selloXml(const QString &sello) { return QStringLiteral(" Sello=\"%1\"").arg(sello); }
    // The text an item draws, its lines run together.
    static QString renglones(const platform::report::PageItem &i)
    {
        QString t;
        for (const auto &l : i.lines)
            t += l.text;
        return t;
    }

    struct CierraBase {
        void operator()(sqlite3 *b) const { sqlite3_close(b); }
    };

    QString abreBase()
    {
        sqlite3 *b = nullptr;
        const int rc = sqlite3_open_v2(qPrintable(m_carpeta + QStringLiteral("/piso.db")), &b,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        m_base.reset(b);
        if (rc != SQLITE_OK)
            return QStringLiteral("the floor's database did not open");
        // As durable as the program's own database.
        for (const char *sql :
             {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL",
              "CREATE TABLE RECIBO (SERIE TEXT, FOLIO INTEGER, FECHA TEXT, RFC TEXT, NOMBRE TEXT, TOTAL "
              "TEXT, "
              "CADENA TEXT, SELLO TEXT, UUID TEXT, TIMBRE TEXT, QR BLOB, PRIMARY KEY (SERIE, FOLIO))",
              "CREATE TABLE LINEA (SERIE TEXT, FOLIO INTEGER, PARTIDA INTEGER, CANTIDAD TEXT, DESCRIPCION "
              "TEXT, "
              "PRECIO TEXT, IMPORTE TEXT)"})
            if (sqlite3_exec(m_base.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK)
                return QStringLiteral("the floor's database was not made");
        return {};
    }

    // Runs `sql` with `valores` bound in order (text, or a blob for a QByteArray).
    bool ejecuta(const char *sql, const QVariantList &valores)
    {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(m_base.get(), sql, -1, &s, nullptr) != SQLITE_OK)
            return false;
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> sentencia(s, sqlite3_finalize);
        for (int i = 0; i < valores.size(); ++i) {
            const QVariant &v = valores.at(i);
            const QByteArray bytes =
                v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
            const int rc =
                v.typeId() == QMetaType::QByteArray
                    ? sqlite3_bind_blob(s, i + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT)
                    : sqlite3_bind_text(s, i + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            if (rc != SQLITE_OK)
                return false;
        }
        return sqlite3_step(s) == SQLITE_DONE;
    }

    bool guarda(int folio, const QString &cadena, const QString &sello)
    {
        if (sqlite3_exec(m_base.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
        bool ok =
            ejecuta("INSERT INTO RECIBO (SERIE, FOLIO, FECHA, RFC, NOMBRE, TOTAL, CADENA, SELLO) VALUES "
                    "(?, ?, ?, ?, ?, ?, ?, ?)",
                    {QStringLiteral("A"), folio, QDateTime::currentDateTime().toString(Qt::ISODate),
                     QStringLiteral("URE180429TM6"), QStringLiteral("UNIVERSIDAD ROBOTICA ESPAÑOLA"),
                     QStringLiteral("4558.00"), cadena, sello});
        int partida = 0;
        for (const char *precio : {"1000.00", "2500.00", "800.00"})
            ok = ok && ejecuta("INSERT INTO LINEA VALUES (?, ?, ?, ?, ?, ?, ?)",
                               {QStringLiteral("A"), folio, ++partida, QStringLiteral("1"),
                                QStringLiteral("Renta del local %1").arg(partida),
                                QString::fromLatin1(precio), QString::fromLatin1(precio)});
        return sqlite3_exec(m_base.get(), ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) ==
                   SQLITE_OK &&
               ok;
    }

    bool timbra(int folio, const QString &uuid, const QString &timbre, const QByteArray &png)
    {
        return ejecuta("UPDATE RECIBO SET UUID = ?, TIMBRE = ?, QR = ? WHERE SERIE = 'A' AND FOLIO = ?",
                       {uuid, timbre, png, folio}) &&
               sqlite3_changes(m_base.get()) == 1;
    }

    // The seal in Base64, the key opened from its file as the program opens it for every seal; ""
    // when it fails.
    QString sella(const QString &cadena) const
    {
        QFile f(m_llave);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray der = f.readAll();
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(der.constData(), int(der.size())),
                                                      BIO_free);
        std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> llave(
            d2i_PKCS8PrivateKey_bio(bio.get(), nullptr, nullptr, const_cast<char *>(m_password.constData())),
            EVP_PKEY_free);
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        const QByteArray datos = cadena.toUtf8();
        size_t largo = 0;
        if (!llave || !ctx ||
            EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, llave.get()) != 1 ||
            EVP_DigestSign(ctx.get(), nullptr, &largo,
                           reinterpret_cast<const unsigned char *>(datos.constData()),
                           size_t(datos.size())) != 1)
            return {};
        QByteArray firma(qsizetype(largo), '\0');
        if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(firma.data()), &largo,
                           reinterpret_cast<const unsigned char *>(datos.constData()),
                           size_t(datos.size())) != 1)
            return {};
        firma.resize(qsizetype(largo));
        return QString::fromLatin1(firma.toBase64());
    }

    // The symbol of `texto` at level M, four pixels a module and a margin of four modules, one bit
    // per pixel: the size the program draws.
    static QImage codigoQR(const QByteArray &texto)
    {
        std::unique_ptr<QRcode, decltype(&QRcode_free)> c(
            QRcode_encodeData(int(texto.size()), reinterpret_cast<const unsigned char *>(texto.constData()),
                              0, QR_ECLEVEL_M),
            QRcode_free);
        if (!c)
            return {};
        constexpr int kMargen = 4, kModulo = 4;
        const int lado = c->width + 2 * kMargen;
        QImage modulos(lado, lado, QImage::Format_Mono);
        modulos.setColor(0, qRgb(255, 255, 255));
        modulos.setColor(1, qRgb(0, 0, 0));
        modulos.fill(0);
        for (int y = 0; y < c->width; ++y)
            for (int x = 0; x < c->width; ++x)
                if (c->data[y * c->width + x] & 1)
                    modulos.setPixel(x + kMargen, y + kMargen, 1);
        return modulos.scaled(lado * kModulo, lado * kModulo, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }

    static bool escribe(const QString &ruta, const QString &texto)
    {
        QFile f(ruta);
        const QByteArray bytes = texto.toUtf8();
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }

    Modelo m_m;
    QString m_carpeta, m_llave;
    QByteArray m_password;
    int m_folio = 0;
    QString m_previo, m_complemento;
    qsizetype m_corte = 0;
    std::unique_ptr<sqlite3, CierraBase> m_base;
    QImage m_qr;
    QList<std::pair<int, int>> m_puestos; // page and item
    platform::report::Document m_doc;
    QString m_uuid, m_textoQR;
};

} // namespace referencia
