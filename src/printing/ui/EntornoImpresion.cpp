#include "printing/ui/EntornoImpresion.h"

#include "printing/ui/ArNotas33.h"
#include "printing/ui/ArPago33.h"
#include "printing/ui/ArPago40.h"

namespace printing::ui {

EntornoImpresion::EntornoImpresion(platform::db::Db &baseDatos, platform::MessageSink &mensajes)
    : db(baseDatos), sink(mensajes), ArPago40([](EntornoImpresion &e) { return CreaPago40(e); }),
      ArPago33([](EntornoImpresion &e) { return CreaPago33(e); }),
      ArNotas33([](EntornoImpresion &e) { return CreaNotas33(e); })
{
}

} // namespace printing::ui
