#pragma once

// Answers of the PAC web services and of the maker's PAC directory, in the shapes their clients
// read, for loopback doubles. Only test data: the seals are not real signatures.

#include "fakes/LoopbackServer.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QString>

class QXmlStreamWriter;

namespace fakes {

// Starts an answer: <prefijo>:Envelope with the SOAP namespace and the further namespace
// attributes given, then <prefijo>:Body. writeEndDocument closes them.
void abreSobreSoap(QXmlStreamWriter &w, const QString &prefijo,
                   const QList<QPair<QString, QString>> &espacios = {});
// Starts a Dfacture answer: s:Envelope/s:Body/<op>Response/<op>Result, the result declaring the
// a: namespace (and i:, the schema instance, when `conInstancia`).
void abreRespuestaDfacture(QXmlStreamWriter &w, const QString &operacion, bool conInstancia = false);

struct DatosTimbre {
    QString uuid = QStringLiteral("5FB2822E-396D-4725-8521-CDC4BDD20CCF");
    QString fechaTimbrado = QStringLiteral("2024-03-01T10:15:30");
    QString rfcProvCertif = QStringLiteral("SPR190613I52");
    QString selloCFD; // the seal of the pac tests' pre-stamp file, SelloFalso('d'), when empty
    QString noCertificadoSAT = QStringLiteral("30001000000500003456");
    QString selloSAT; // 344 Base64 characters when empty
    QString leyenda;  // written only when not empty
};

// A deterministic 344-character Base64 text, like an RSA-2048 seal.
QString SelloFalso(char semilla);

// The stamp element as a PAC writes it: tfd namespace and schema location, Version, UUID,
// FechaTimbrado, RfcProvCertif, (Leyenda,) SelloCFD, NoCertificadoSAT, SelloSAT, " />".
QString TimbreFalso(const DatosTimbre &d = {});

// Ateb: soap:Envelope/soap:Body/<op>Response/<op>Result with `resultado` as escaped text, and
// optionally a soap:Header with a ResponseHeader and its CFDI child.
QByteArray RespuestaAteb(const QString &operacion, const QString &resultado, bool conEncabezado = false);
// A refusal result of Ateb with one Descripcion attribute per text.
QString RechazoAteb(const QStringList &descripciones);

// Dfacture TimbrarCFDI33: s:Envelope/s:Body/TimbrarCFDI33Response/TimbrarCFDI33Result with
// a:codigo, a:mensaje, a:mensajedetallado and, for code 100, a:Timbre; for 506, a:xml holding
// `documentoBase64`.
QByteArray RespuestaDfacture(const QString &codigo, const QString &mensaje = {}, const QString &detalle = {},
                             const DatosTimbre *timbre = nullptr, const QByteArray &documentoBase64 = {});
// Dfacture AcuseCancelacion with a:acuse.
QByteArray RespuestaAcuseDfacture(const QByteArray &acuseBase64);

// Directory: SOAP-ENV:Envelope/SOAP-ENV:Body/ns1:<op>Response/Resp.
QByteArray RespuestaDirectorio(const QString &operacion, const QString &resp);
QByteArray FaultDirectorio(const QString &texto);

// The text of a leaf element of a request, by its local name (first occurrence).
QString ValorEnSolicitud(const QByteArray &cuerpo, const QString &nombreLocal);

// Keeps every request a double received, per path, for the tests that talk to several paths.
class Registro {
public:
    void guarda(const Recorded &r);
    QList<Recorded> de(const QByteArray &path) const;
    int total() const;

private:
    mutable QMutex m_mutex;
    QMap<QByteArray, QList<Recorded>> m_porRuta;
};

} // namespace fakes
