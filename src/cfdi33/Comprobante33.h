#pragma once

// Documents stamped as CFDI 3.3 that the database still holds: their model, read again from the
// stored capture (which keeps catalog values as the catalogs' descriptions), and the nodes of
// their files. The values live in the model of the 4.0 writers (Comprobante): version "3.3",
// no Exportacion, no ObjetoImp, no regime or postal code of the receiver, no Base in the tax
// summary; a receiver's Nombre left empty is not written.

#include "cfdi/Comprobante.h"
#include "platform/Result.h"
#include "platform/xml/XmlWriter.h"

#include <QList>
#include <QString>

#include <optional>

namespace platform::db {
class Db;
}

namespace cfdi {

namespace ns {
inline const QString kCfdi33 = QStringLiteral("http://www.sat.gob.mx/cfd/3");
inline const QString kCfdi33Xsd = QStringLiteral("http://www.sat.gob.mx/sitio_internet/cfd/3/cfdv33.xsd");
inline const QString kPagos10 = QStringLiteral("http://www.sat.gob.mx/Pagos");
inline const QString kPagos10Xsd =
    QStringLiteral("http://www.sat.gob.mx/sitio_internet/cfd/Pagos/Pagos10.xsd");
} // namespace ns

inline const QString kVersion33 = QStringLiteral("3.3");
// The complement name that 3.3 payment receipts store (PAGOS.COMPLEMENTO).
inline const QString kRecepcionPagos10 = QStringLiteral("CRPagos");
// HONORARIOS.INGRESOPOR of a global sale, compared exactly.
inline const QString kVentaGlobal = QStringLiteral("VENTA GLOBAL");

// How the complements of a document are laid out: a stamped file holds them all in one
// cfdi:Complemento (the stamp goes last into it); the pre-stamp file of the 3.3 writers gives each
// its own cfdi:Complemento (the schema allows several; the original string ignores the wrappers).
enum class Complementos33 { UnNodo, UnNodoCadaUno };

// The cfdi:Comprobante element of a 3.3 document, without stamp or addenda. Pure.
platform::xml::Element NodoComprobante33(const Comprobante &c, Complementos33 forma = Complementos33::UnNodo);

// Reads a stored 3.3 lease receipt (HONORARIOS, DETHONORARIOS, IMPUESTOS and the complements'
// tables). Codes are looked up again by the catalogs' descriptions as the database compares
// text (letter case and trailing blanks aside): a description with no row gives an empty code, a
// row with a null code the table's default. Sello, NoCertificado and Certificado are left empty.
//
// Fails with a Validation error naming what is wrong when the document or the issuer's row is
// missing, its date or an amount it must carry is empty, or a line's product or unit
// description or a tax's description is no longer in its catalog: the file would then leave out
// values that the sealed original string holds.
platform::Result<Comprobante> leeComprobante33(platform::db::Db &db, const QString &serie, int folio);

// A Pagos 1.0 complement with its values as written (each amount already in its currency's
// mask); an empty optional is an attribute that is not written.
struct DoctoRelacionado10 {
    QString idDocumento;
    OptText serie;
    QString folio;
    QString monedaDR;
    OptText tipoCambioDR;
    QString metodoDePagoDR;
    OptText numParcialidad;
    OptText impSaldoAnt;
    OptText impPagado;
    OptText impSaldoInsoluto;
};

struct Pago10 {
    QString fechaPago;
    QString formaDePagoP;
    QString monedaP;
    OptText tipoCambioP;
    QString monto;
    OptText numOperacion;
    OptText rfcEmisorCtaOrd;
    OptText nomBancoOrdExt;
    OptText ctaOrdenante;
    OptText rfcEmisorCtaBen;
    OptText ctaBeneficiario;
    // The payment chain: the four together or none.
    OptText tipoCadPago;
    OptText certPago;
    OptText cadPago;
    OptText selloPago;
    QList<DoctoRelacionado10> doctos;
};

struct Pagos10 {
    QString version = QStringLiteral("1.0");
    Pago10 pago; // a 3.3 receipt carries one payment
};

// A 3.3 payment receipt: the body (its one concept is fixed and belongs to the writer), and the
// complement when the receipt was captured with it.
struct ComprobantePago33 {
    Comprobante comprobante;
    QString complemento; // PAGOS.COMPLEMENTO, trimmed
    std::optional<Pagos10> pagos;
};

// The cfdi:Comprobante element of a 3.3 payment receipt: pago10 declared on the root, the fixed
// concept, and cfdi:Complemento holding pago10:Pagos when the receipt carries it. Pure.
platform::xml::Element NodoComprobantePago33(const ComprobantePago33 &p);

// Reads a stored 3.3 payment receipt (PAGOS, RECEPCION_PAGOS, PAGOS_DETDR); the complement only
// for the marker "CRPagos". Fails as leeComprobante33 does for a missing receipt or issuer.
platform::Result<ComprobantePago33> leeComprobantePago33(platform::db::Db &db, const QString &serie,
                                                         int folio);

} // namespace cfdi
