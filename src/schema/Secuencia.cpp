/*
 * Runs the numbered schema steps in a fixed order and then marks the database. The list pairs each
 * number with its function, and ejecutaPasos walks it from top to bottom, calling those inside a
 * range of numbers. The sequence is cut in two, 1 to 6 and 9 to 34, so that a caller can do work
 * of its own between the halves; actualizaEsquema runs both in a row. The mark is set at the end
 * of the second half.
 */
#include "schema/Esquema.h"

namespace schema {

const QList<PasoEsquema> &pasosEsquema()
{
    // The order of the rows is the order of execution; the number only selects. Steps 9 and 11
    // share a function on purpose, with the removal of old tables between them, so the three rows
    // must stay together in this order. The list is built at the first call and kept.
    static const QList<PasoEsquema> pasos = {
        {1, "ActualizaEstructura", &ActualizaEstructura},
        {2, "CreaTablasCFDI33", &CreaTablasCFDI33},
        {3, "AgregaColumnasCFDI33", &AgregaColumnasCFDI33},
        {4, "AmpliaTiposColumnas", &AmpliaTiposColumnas},
        {5, "CreaTablasComercioExterior", &CreaTablasComercioExterior},
        {6, "ActualizaTablasMultiPac", &ActualizaTablasMultiPac},
        {9, "CreaTablasCancelacion", &CreaTablasCancelacion},
        {10, "DepuraTablasCancelacion", &DepuraTablasCancelacion},
        {11, "CreaTablasCancelacion", &CreaTablasCancelacion},
        {12, "CreaTablasImpLocales", &CreaTablasImpLocales},
        {13, "CreaTablasINE", &CreaTablasINE},
        {14, "CreaTablasTempCE", &CreaTablasTempCE},
        {15, "CreaTablasNotarios", &CreaTablasNotarios},
        {16, "CreaTablasSPConstruccion", &CreaTablasSPConstruccion},
        {17, "CreaTablasIEDU", &CreaTablasIEDU},
        {18, "CreaTablaCancelacionV20", &CreaTablaCancelacionV20},
        {19, "CreaCatalogos40", &CreaCatalogos40},
        {20, "CreaTablasPagos20", &CreaTablasPagos20},
        {21, "CreaTablaUsuarios", &CreaTablaUsuarios},
        {22, "ActualizaTablas40", &ActualizaTablas40},
        {23, "AsignaTipoDocumentoSerie", &AsignaTipoDocumentoSerie},
        {24, "ActualizaCertificadoSerie", &ActualizaCertificadoSerie},
        {25, "ConvierteRegimenSucursal", &ConvierteRegimenSucursal},
        {26, "CreaIndicesDocumentos", &CreaIndicesDocumentos},
        {27, "CreaIndicesCatalogos", &CreaIndicesCatalogos},
        {28, "CreaIndicesPagos", &CreaIndicesPagos},
        {29, "GuardaArchivosCsdSerie", &GuardaArchivosCsdSerie},
        {30, "ActualizaTablaPacs", &ActualizaTablaPacs},
        {31, "GuardaLogotipoEmisor", &GuardaLogotipoEmisor},
        {32, "CreaTablaIntentosAcceso", &CreaTablaIntentosAcceso},
        {33, "AgregaCambiarPassword", &AgregaCambiarPassword},
        {34, "CreaTablaLlaveEmpresa", &CreaTablaLlaveEmpresa},
    };
    return pasos;
}

void ejecutaPasos(Entorno &e, int desde, int hasta)
{
    // Each step handles its own failures; none stops the ones after it. Workstations starting
    // at once run the steps one after the other.
    platform::db::SessionLock turno(e.db, kTurnoEsquema);
    // The lock is a named local, so it is held until the last step returns. Both ends of the range
    // count: 1 to 6 includes step 6.
    for (const auto &p : pasosEsquema()) {
        if (p.numero >= desde && p.numero <= hasta)
            p.ejecuta(e);
    }
}

void actualizaEsquemaAntesDeDescargas(Entorno &e)
{
    // This bound and the one in the second half leave 7 and 8 out; a step given either number
    // would run in neither.
    ejecutaPasos(e, 1, 6);
}

void actualizaEsquemaDespuesDeDescargas(Entorno &e)
{
    // A step added after 34 needs this bound raised, or it stays in the list without being run
    // from here. The lock is taken anew for this half, so another workstation may run steps
    // between the two.
    ejecutaPasos(e, 9, 34);
    marcaEsquemaCompleto(e);
}

void marcaEsquemaCompleto(Entorno &e)
{
    // Marked once the layout is whole: a restore then knows the backups of it for this program's.
    if (auto s = MarcaBaseDatos(e.db); !s) {
        // A Paso is made only on failure, to carry the error to the operator; success shows
        // nothing.
        Paso p(e);
        p.falla(s.error());
        p.revisa("TELORINA", QStringLiteral("No se pudo marcar la base de datos como de este sistema"));
    }
}

void actualizaEsquema(Entorno &e)
{
    actualizaEsquemaAntesDeDescargas(e);
    actualizaEsquemaDespuesDeDescargas(e);
}

} // namespace schema
