#pragma once

#include "platform/Result.h"
#include "schema/Paso.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace schema {

// Creates the base tables and the administrator operator in a database that has none of them,
// as one transaction: a failed creation leaves nothing behind. A database that holds any base
// table is left untouched. True when it created them.
platform::Result<bool> CreaBaseDatos(platform::db::Db &db, const QString &hashAdministrador);

// The schema steps of the main window's load, by their number in the sequence. None raises an
// error: each reports its failures through the message sink and the sequence goes on.
void ActualizaEstructura(Entorno &e);        //  1
void CreaTablasCFDI33(Entorno &e);           //  2
void AgregaColumnasCFDI33(Entorno &e);       //  3
void AmpliaTiposColumnas(Entorno &e);        //  4
void CreaTablasComercioExterior(Entorno &e); //  5
void ActualizaTablasMultiPac(Entorno &e);    //  6
void CreaTablasCancelacion(Entorno &e);      //  9 and 11
void DepuraTablasCancelacion(Entorno &e);    // 10
void CreaTablasImpLocales(Entorno &e);       // 12
void CreaTablasINE(Entorno &e);              // 13
void CreaTablasTempCE(Entorno &e);           // 14
void CreaTablasNotarios(Entorno &e);         // 15
void CreaTablasSPConstruccion(Entorno &e);   // 16
void CreaTablasIEDU(Entorno &e);             // 17
void CreaTablaCancelacionV20(Entorno &e);    // 18
void CreaCatalogos40(Entorno &e);            // 19
void CreaTablasPagos20(Entorno &e);          // 20
void CreaTablaUsuarios(Entorno &e);          // 21
void ActualizaTablas40(Entorno &e);          // 22
void AsignaTipoDocumentoSerie(Entorno &e);   // 23
void ActualizaCertificadoSerie(Entorno &e);  // 24
void ConvierteRegimenSucursal(Entorno &e);   // 25
void CreaIndicesDocumentos(Entorno &e);      // 26: the indexes of the document browser's filters
void CreaIndicesCatalogos(Entorno &e);       // 27: the catalogs' look-up indexes
void CreaIndicesPagos(Entorno &e);           // 28: the index the invoice state reads payments by
void GuardaArchivosCsdSerie(Entorno &e);     // 29: the series' certificate and key kept in CLAFIEL
void ActualizaTablaPacs(Entorno &e);         // 30: a provider's service, status and CA columns
void GuardaLogotipoEmisor(Entorno &e);       // 31: the issuer's logo kept in VARSIS
void CreaTablaIntentosAcceso(Entorno &e);    // 32: wrong passwords in a row, per login
void AgregaCambiarPassword(Entorno &e);      // 33: "this password must change", per operator
void CreaTablaLlaveEmpresa(Entorno &e);      // 34: the company key's wrapped rows

// The index steps make what is missing, never alter what is there, and only log a failure: an
// index speeds a search up, the program works without it.

// An index the upgrade keeps.
struct IndiceEsquema {
    const char *nombre;
    const char *tabla;
    QStringList columnas;
};
const QList<IndiceEsquema> &indicesEsquema(); // step 26
const QList<IndiceEsquema> &indicesPagos();   // step 28

// The look-up indexes of one catalog table (step 27), one per expression: lower() of a text
// column, because the look-ups compare without regard to case. The catalog import drops them
// before it loads the rows and builds them again after, by the same names.
struct IndicesCatalogo {
    const char *tabla;
    QStringList expresiones;
};
const QList<IndicesCatalogo> &indicesCatalogos();
// The expressions of one catalog table, in order; none for a table without look-ups.
QStringList indicesCatalogo(const QString &tabla);
// The name of a catalog table's index i (from 0): "IX_<tabla>_<i + 1>".
QString nombreIndiceCatalogo(const QString &tabla, int i);
// CREATE INDEX over a column list or an expression. The three texts come from the lists above,
// never from input.
platform::Status creaIndice(platform::db::Db &db, const QString &nombre, const QString &tabla,
                            const QString &columnas);

// The name of the session lock under which the schema is created or upgraded.
inline const QString kTurnoEsquema = QStringLiteral("telorina.esquema");

// The marks of a SQLite database this program made and brought up to date: its application_id
// and, as user_version, the version of the layout the steps leave. The version moves on whenever a
// step changes the layout (a test holds the layout of each version), so a restore knows a backup
// made before a change and brings it up to date with the steps before it replaces anything.
inline constexpr qint32 kIdAplicacion = 0x544C524E;
inline constexpr int kVersionEsquema = 7;
// Sets both marks. On PostgreSQL the connection's schema carries them as its comment
// (MarcaPostgres), so that an archive of it tells its layout; a user that may not comment on the
// schema leaves it unmarked (logged), and its archives are then taken for an earlier layout's.
platform::Status MarcaBaseDatos(platform::db::Db &db);
// "TELORINA <application_id> <layout version>".
QString MarcaPostgres();

struct PasoEsquema {
    int numero;
    const char *nombre;
    void (*ejecuta)(Entorno &);
};

// Steps 1 to 6 and 9 to 28 in the order of the load (steps 7 and 8 are the PAC downloads).
const QList<PasoEsquema> &pasosEsquema();

// The steps whose number lies in [desde, hasta], in order.
void ejecutaPasos(Entorno &e, int desde, int hasta);
// Steps 1 to 6: the main window's load runs them before the PAC downloads.
void actualizaEsquemaAntesDeDescargas(Entorno &e);
// Steps 9 to 34: after the downloads.
void actualizaEsquemaDespuesDeDescargas(Entorno &e);
// Marks the database as this program's, at the layout the last step leaves (MarcaBaseDatos); a
// failure is reported through the sink. Run after the last step on every road that upgrades.
void marcaEsquemaCompleto(Entorno &e);
// The whole sequence with no downloads between (a database brought up to date without the
// network, and the tests).
void actualizaEsquema(Entorno &e);

} // namespace schema
