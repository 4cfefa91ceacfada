/*
 * Takes a document of series A through the whole stamping chain against the test database, so that
 * addendum tests can start from a finished receipt and its XML. The order is fixed: the document
 * is saved, its original string made, the seal computed, the fiscal stamp stored, and the final
 * file written last. The other helpers read and write by folio within that same series, so two
 * documents in one test need different folios. A failed check inside a helper marks the running
 * test as failed, but the test itself carries on.
 */
#pragma once

// A stamped lease receipt with its final file, as stamping leaves it, for the addendum tests.

#include "addenda/Clientes.h"
#include "addenda/MarcoAddenda.h"
#include "cfdi/BaseCfdi40.h"
#include "cfdi/TimbradoPrueba.h"
#include "cfdi/XmlTimbrado40.h"
#include "support/Literales.h"

#include <functional>

namespace pruebaaddenda {

using testsupport::t;

inline const cfdi::Sesion kSesion{QStringLiteral("ADMIN"), QStringLiteral("CAJA1")};

class PruebaAddenda : public pruebacfdi::BaseCfdi40 {
public:
    // A lease receipt sealed, stamped and with its final file written, as stamping leaves it.
    // `antes` runs once the document is saved, before its string is made.
    void timbrado(int folio, const std::function<void()> &antes = {})
    {
        documentoSencillo(folio);
        // An empty std::function throws when it is called, so the default argument has to be
        // tested first.
        if (antes)
            antes();
        // ASSERT in a void helper returns from this helper only. The calling test goes on with a
        // document that is only partly stamped.
        ASSERT_TRUE(cfdi::GeneraCadena40(db(), kSesion, t("A"), folio).ok());
        platform::RecordingSink sink;
        ASSERT_TRUE(cfdi::GeneraSelloDocumento(db(), sink, t("A"), folio).ok());
        // The seal is read back from the row because the fiscal stamp below is built from it.
        const QString sello =
            valor(t("SELECT SELLO FROM DATOSELECTRONICA WHERE SERIE = 'A' AND FOLIO = ?"), {folio})
                .toString();
        // The last group is the folio in decimal, padded with zeros to 12 digits: folio 7 ends in
        // 000000000007. Different folios therefore get different UUIDs.
        const QString uuid =
            QStringLiteral("6F35D3B5-3651-4370-BC2C-%1").arg(folio, 12, 10, QLatin1Char('0'));
        ejecuta(t("UPDATE DATOSELECTRONICA SET UUID = ?, TIMBRADO = ? WHERE SERIE = 'A' AND FOLIO = ?"),
                {uuid, pruebacfdi::timbreFiscal(uuid, sello), folio});
        // Two things can go wrong here: the call can fail, or it can succeed with an empty
        // optional. Both are refused.
        auto escrito = cfdi::GeneraXMLTimbrado40(db(), t("A"), folio);
        ASSERT_TRUE(escrito.ok() && escrito->has_value());
    }
    QString archivo(int folio) const { return carpeta.path() + QStringLiteral("/A%1.xml").arg(folio); }
    QString cadena(int folio)
    {
        return valor(t("SELECT CADENAORIG FROM DATOSELECTRONICA WHERE SERIE = 'A' AND FOLIO = ?"), {folio})
            .toString();
    }
    // The document's ADDENDA rows as "PARTIDA|NOMBREADDENDA|NOMCAMPO|VALORCAMPO", in order.
    QStringList filas(int folio)
    {
        // Sorting by name before PARTIDA keeps the rows of one addendum together, whatever order
        // they were inserted in.
        auto r = db().query(t("SELECT PARTIDA, NOMBREADDENDA, NOMCAMPO, VALORCAMPO FROM ADDENDA "
                              "WHERE SERIE = 'A' AND FOLIO = ? ORDER BY NOMBREADDENDA, PARTIDA"),
                            {folio});
        // EXPECT is used because ASSERT cannot return from a function that has a result. A failed
        // query then gives an empty list.
        EXPECT_TRUE(r.ok());
        QStringList out;
        for (const auto &f : r ? *r : platform::db::Rows{})
            out << QStringLiteral("%1|%2|%3|%4")
                       .arg(f.integer(t("PARTIDA")))
                       .arg(f.text(t("NOMBREADDENDA")), f.text(t("NOMCAMPO")), f.text(t("VALORCAMPO")));
        return out;
    }
    void fila(int folio, int partida, const char *nombre, const char *campo, const QString &valorCampo)
    {
        inserta(t("ADDENDA"), {{t("SERIE"), t("A")},
                               {t("FOLIO"), folio},
                               {t("PARTIDA"), partida},
                               {t("NOMBREADDENDA"), t(nombre)},
                               {t("NOMCAMPO"), t(campo)},
                               {t("VALORCAMPO"), valorCampo}});
    }
    addenda::DocumentoEncontrado busca(int folio)
    {
        auto d = addenda::BuscaDocumento(db(), t("A"), QString::number(folio));
        // The error text is built only when the expectation fails. The caller then receives a
        // default DocumentoEncontrado.
        EXPECT_TRUE(d.ok()) << (d ? "" : d.error().text().toStdString());
        return d ? *d : addenda::DocumentoEncontrado{};
    }
    static addenda::Addenda gamesa(const char *orden, const char *nota)
    {
        const addenda::Valores v{{t("txtVersion"), t("1.0")},
                                 {t("txtTipoDocumento"), t("1")},
                                 {t("txtOrdenCompra"), t(orden)},
                                 {t("txtNotaDeEntrega"), t(nota)}};
        return armaAddenda(*addenda::clientePorPalabra(t("GAMESA")), addenda::Captura{v});
    }
};

} // namespace pruebaaddenda
