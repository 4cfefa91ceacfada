#pragma once

#include "pac/EntornoPac.h"

#include <QByteArray>
#include <QString>

namespace pac {

// The signing of Dfacture's service agreement: the taxpayer's key file and its password, RFC and
// name go in one FirmaManifiesto request (only to an https address: it carries the key); the PAC
// answers with the signed agreement, a PDF in Base64, kept as "ManifiestoDfacture" + RFC + ".pdf"
// in `carpeta` (the operator's own data folder, not the program's). Each function returns False
// with the operator's text in `MensajeErrorManifiesto`.

// The agreement file of an RFC; "" when the RFC is not one (letters, digits, "&", "Ñ").
QString RutaManifiestoDfacture(const QString &carpeta, const QString &rfc);

// Reads the key file, builds the request and sends it to the configured Dfacture service.
bool ArmaSolicitudFirmaManifiesto(EntornoPac &e, const QString &rutaLlave, const QString &password,
                                  const QString &rfc, const QString &nombre, const QString &carpeta,
                                  QString &MensajeErrorManifiesto);
// Posts the request; on HTTP 200 hands the answer to GuardaManifiestoPDF.
bool EnviaSolicitudFirmaManifiesto(EntornoPac &e, const QByteArray &sobre, const QString &soapAction,
                                   const QString &rfc, const QString &carpeta,
                                   QString &MensajeErrorManifiesto);
// Writes the agreement when the answer holds a PDF; an agreement text holding "error" is the
// PAC's refusal and becomes the message.
bool GuardaManifiestoPDF(const QByteArray &respuesta, const QString &rfc, const QString &carpeta,
                         QString &MensajeErrorManifiesto);

} // namespace pac
