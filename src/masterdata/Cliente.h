#pragma once

#include "masterdata/ClienteComun.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace masterdata {

// A row of CLIENTES: a receiver of the documents.
struct Cliente {
    qint64 id = 0;
    QString contribuyente;
    QString rfc;
    QString direccion;
    QString colonia;
    QString ciudad;
    QString delegacion;
    QString cp;
    QString estado;
    QString pais;
    std::optional<qint64> plazo; // days; NULL in rows stored without one
    QString correo;
    QString metodoPago; // the description of the usual payment form, not its code
    QString numCtaPag;
    int retIva = 0;
    int retIsr = 0;
    QString regimen; // c_RegimenFiscal code of the receiver

    bool operator==(const Cliente &) const = default;
};

// The two generic RFCs the editor's options put into the RFC box.
inline const QString kRfcNacional = QStringLiteral("XAXX010101000");
inline const QString kRfcExtranjero = QStringLiteral("XEXX010101000");

// True when the RFC is NOT acceptable: 12 characters (three letters, six digits, three digits or
// letters) or 13 (four letters, six digits, three digits or letters); letters are the capitals
// A to Z, Ñ and "&". The text is examined as given: a blank or a lower-case letter anywhere fails.
bool ConfiguraRFC(const QString &cadena);

// The payment-form box's key filter: Enter and Backspace pass; any other key is dropped once the
// box's trimmed text holds more than 98 characters, or when it is not a capital (A to Z, Ñ, the
// accented vowels, Ü), a digit, "-", ",", "." or a blank.
int SoloLetrasCliente(int tecla, const QString &textoActual);

// An account number of one to three characters (trimmed) is warned about when the box is left.
bool CuentaCorta(const QString &numCtaPag);

// The text stored when the payment-form box is left empty.
inline const QString kFormaPagoNoIdentificada = QStringLiteral("NO IDENTIFICADO");

// The customer as the editor stores it: the name through LimpiaTextoXML; address, colonia, city,
// state, postal code, country and account through LimpiaTexto; an empty payment form becomes
// "NO IDENTIFICADO" (then cleaned). RFC, municipality and e-mail stay as typed.
Cliente limpiaCliente(const Cliente &c);

// The first text longer than its column (CLIENTES widths), in the order of the editor's boxes.
std::optional<AvisoCampo> revisaLongitudesCliente(const Cliente &c);

// The name the receipts carry as typed takes any character but "|", which the authority's pattern
// refuses: a name with it is refused naming the field, never kept without it.
std::optional<AvisoCampo> revisaNombreCliente(const Cliente &c);

// The customer fields a capture form receives from the selection list, in the order they are
// written: the postal code third, so that the city and state lists it refills are followed by
// the stored texts. (field name, value); the term only where the form has a term field.
QList<QPair<QString, QString>> camposSeleccionCliente(const Cliente &c);

} // namespace masterdata
