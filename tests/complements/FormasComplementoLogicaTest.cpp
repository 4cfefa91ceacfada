// Each complement of the capture form's box reaches a registered form, and no other text does.

#include "complements/FormasComplemento.h"
#include "shell/ui/Formularios.h"
#include "support/ContextoForma.h"

#include <gtest/gtest.h>

namespace complements::ui {
// The signature must match the definition that the test links with. With another parameter type
// this would declare a separate overload, and the call below would not link.
void registraFormularios(shell::ui::Formularios &f, const shell::ui::EntornoFormularios &e);
}

TEST(FormasComplemento, eachComplementOfTheBoxOpensItsRegisteredForm)
{
    // Built before the context that takes it, so it is destroyed after it.
    platform::RecordingSink sink;
    testsupport::ContextoForma forma(sink);
    shell::ui::Formularios lista;
    complements::ui::registraFormularios(lista, shell::ui::EntornoFormularios{*forma.ctx, {}});
    struct Caso {
        const char *caja;
        const char *forma; // "" when the box's text has no form
    };
    // The box's text is looked up as written here, so the trailing blank of "INE " belongs to the
    // key. The last two texts must give an empty name.
    const Caso casos[] = {{"IMPLOCALES", "frmImpLocales"},
                          {"NOTARIOS PUBLICOS", "frmNotariosPublicos"},
                          {"SER. PAR. CONSTRUCCION", "frmServParConstruccion"},
                          {"IEDU", "frmComplementoIEDU"},
                          {"INE ", "frmComplementoINE"},
                          {"COMERCIO EXTERIOR", "frmComercioExterior"},
                          {"CPorte2.0", ""},
                          {"", ""}};
    for (const auto &c : casos) {
        const QString nombre = complements::formaDeComplemento(QString::fromLatin1(c.caja));
        EXPECT_EQ(nombre, QString::fromLatin1(c.forma)) << c.caja;
        // An empty name has nothing to look up in the registry, so those cases end with the
        // comparison above.
        if (!nombre.isEmpty()) {
            EXPECT_TRUE(lista.contains(nombre)) << c.forma << " is not registered";
        }
    }
}
