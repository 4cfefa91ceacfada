// Steps 19 to 22: the CFDI 4.0 catalogs and Pagos 2.0 tables, the operators table and the
// CFDI 4.0 columns.
#include "schema/Esquema.h"

#include "companykey/TablaLlave.h"
#include "schema/Tablas.h"
#include "shell/Sesion.h"

namespace schema {

using platform::db::ColumnInfo;
using platform::db::ColumnType;
using platform::db::SqlType;
using platform::db::Transaction;

namespace {

void creaTablas40(Entorno &e, std::initializer_list<const char *> tablas)
{
    Paso p(e);
    for (const char *t : tablas) {
        const Sonda s = p.tabla(q(t));
        p.revisa(titulo::VARNELF, texto::conexionCreate("Base de Datos"));
        if (s != Sonda::Existe) {
            p.crea(q(t));
        } else if (QLatin1String(t) == QLatin1String("INFORMACIONGLOBAL")) {
            // Quien holds the operator's login, 20 characters.
            ColumnInfo c;
            if (p.columna(q(t), QStringLiteral("Quien"), &c) == Sonda::Existe &&
                c.type.type == SqlType::VarChar && c.type.length < 20)
                p.cambiaTipo(q(t), QStringLiteral("Quien"), tipo::varchar(20));
        }
        p.revisa(titulo::VARNELF, texto::create());
    }
}

} // namespace

// ---- 19, 20 ---------------------------------------------------------------------------------

void CreaCatalogos40(Entorno &e)
{
    creaTablas40(e, {"CAT_EXPORTACION", "CAT_PERIODICIDAD", "CAT_MESES", "CAT_OBJETOIMP"});
}

void CreaTablasPagos20(Entorno &e)
{
    creaTablas40(e, {"INFORMACIONGLOBAL", "Totales_pagos", "Impuestos_pagos_dr", "Temp_Impuestos_pagos_dr",
                     "Impuestos_retencionesp", "Impuestos_trasladosp"});
}

// ---- 21 -------------------------------------------------------------------------------------

void CreaTablaUsuarios(Entorno &e)
{
    // Shows nothing. A failed probe leaves the table alone; a rebuild is one transaction, so a
    // failure keeps the old operators and the next load tries again.
    auto actual = e.db.column(QStringLiteral("USUARIOS"), QStringLiteral("p_visualizar_documentos"));
    if (!actual || actual->has_value())
        return;
    if (!e.hashAdministrador) {
        qCWarning(lcSchema) << "USUARIOS sin reconstruir: no hay contraseña inicial del administrador";
        return;
    }

    const auto &layout = tablaUsuariosActual();
    Transaction tx(e.db);
    const auto falla = [](const platform::Error &err) { qCWarning(lcSchema).noquote() << err.text(); };
    auto existe = e.db.tableExists(QStringLiteral("USUARIOS"));
    if (!existe)
        return falla(existe.error());
    // The administrator keeps the password already chosen (the sign-in asks for one before this
    // step first runs on a fresh database); the initial one only when there was none.
    QString hash;
    bool cambiar = false;
    const QString columnaCambiar = QString::fromLatin1(shell::kColumnaCambiarPassword);
    if (*existe) {
        const auto marca = e.db.column(QStringLiteral("USUARIOS"), columnaCambiar);
        const auto previo =
            e.db.query(QStringLiteral("SELECT PASSWORD") +
                           (marca && marca->has_value() ? QStringLiteral(", ") + columnaCambiar : QString()) +
                           QStringLiteral(" FROM USUARIOS WHERE ") +
                           e.db.ciEquals(QStringLiteral("LOGIN"), QStringLiteral("?")),
                       {QStringLiteral("ADMIN")});
        // Only one of our hashes: an earlier edition's clear text is not kept. Whether it must
        // change goes with it.
        if (previo && !previo->isEmpty() &&
            previo->first().text(QStringLiteral("PASSWORD")).startsWith(QLatin1String("$scrypt$"))) {
            hash = previo->first().text(QStringLiteral("PASSWORD"));
            cambiar = previo->first().has(columnaCambiar) && previo->first().integer(columnaCambiar) == 1;
        }
        if (auto s = e.db.dropTable(QStringLiteral("USUARIOS")); !s)
            return falla(s.error());
    }
    if (auto s = e.db.createTable(layout); !s)
        return falla(s.error());
    const QString inicial = e.hashAdministrador();
    if (hash.isEmpty()) {
        hash = inicial;
        cambiar = true;
    }
    if (hash.isEmpty()) {
        qCWarning(lcSchema) << "USUARIOS sin reconstruir: no se obtuvo el hash de la contraseña inicial";
        return;
    }

    // The administrator: every flag 1, branch 1; the 42 columns from login to p_reportes.
    QStringList nombres;
    QStringList marcas;
    QVariantList valores = {QStringLiteral("ADMIN"), hash, QStringLiteral("Administrador")};
    for (const auto &c : layout.columns) {
        if (c.identity || c.name == QLatin1String("PIMPORTACAT"))
            continue;
        nombres.append(c.name);
        marcas.append(QStringLiteral("?"));
        if (nombres.size() > 3)
            valores.append(1);
    }
    if (auto r = e.db.exec(QStringLiteral("INSERT INTO USUARIOS (%1) VALUES (%2)")
                               .arg(nombres.join(QLatin1Char(',')), marcas.join(QLatin1Char(','))),
                           valores);
        !r)
        return falla(r.error());
    if (auto s = shell::CreaCambiarPassword(e.db); !s)
        return falla(s.error());
    if (auto r = e.db.exec(QStringLiteral("UPDATE USUARIOS SET ") + columnaCambiar + QStringLiteral(" = ?"),
                           {cambiar ? 1 : 0});
        !r)
        return falla(r.error());
    if (auto s = tx.commit(); !s)
        falla(s.error());
}

// ---- 32 -------------------------------------------------------------------------------------

void CreaTablaIntentosAcceso(Entorno &e)
{
    // Shows nothing: the sign-in makes the table itself when it is still missing or counts per
    // login only.
    if (auto s = shell::CreaIntentosAcceso(e.db); !s)
        qCWarning(lcSchema).noquote() << s.error().text();
}

// ---- 33 -------------------------------------------------------------------------------------

void AgregaCambiarPassword(Entorno &e)
{
    // Shows nothing: the sign-in adds the column itself when it is still missing.
    if (auto s = shell::CreaCambiarPassword(e.db); !s)
        qCWarning(lcSchema).noquote() << s.error().text();
}

// ---- 34 -------------------------------------------------------------------------------------

void CreaTablaLlaveEmpresa(Entorno &e)
{
    // Made here and not only at the first key: a backup brought up to date by these steps must
    // hold every table a database of this version holds, or its restore is refused.
    Paso p(e);
    if (auto s = companykey::CreaTablaLlaveEmpresa(e.db); !s)
        p.falla(s.error());
    p.revisa(titulo::TELORIN, texto::conexionAlter("LLAVEEMPRESA"));
}

// ---- 22 -------------------------------------------------------------------------------------

void ActualizaTablas40(Entorno &e)
{
    struct Agregada {
        const char *columna;
        ColumnType tipo;
    };
    struct Fila {
        const char *tabla;
        const char *sonda;
        QList<Agregada> columnas;
    };
    const ColumnType v20 = tipo::varchar(20);
    // The equivalence of a related document takes the ten decimals its schema allows; six moved
    // the bases declared with it.
    const ColumnType equivalencia = tipo::decimal(28, 10);
    const QList<Fila> filas = {
        {"VARSIS", "Denominacion", {{"Denominacion", tipo::varchar(300)}}},
        {"VARSIS", "FacAtrAdquirente", {{"FacAtrAdquirente", tipo::varchar(10)}}},
        // CERTIFICADO receives the certificate of APROBACION (150 characters there).
        {"CLAFIEL",
         "TIPO_DOCUMENTO",
         {{"TIPO_DOCUMENTO", v20}, {"SUCURSAL", v20}, {"CERTIFICADO", tipo::varchar(150)}}},
        {"HONORARIOS", "VersionCFDI", {{"VersionCFDI", v20}}},
        {"PAGOS", "VersionCFDI", {{"VersionCFDI", v20}}},
        {"HONORARIOS", "RegimenFiscalReceptor", {{"RegimenFiscalReceptor", v20}}},
        {"PAGOS", "RegimenFiscalReceptor", {{"RegimenFiscalReceptor", v20}}},
        {"HONORARIOS", "Exportacion", {{"Exportacion", v20}}},
        // The operator's "Incluir Addenda en PDF", kept for a receipt stamped later.
        {"HONORARIOS", "ADDENDAPDF", {{"ADDENDAPDF", tipo::entero()}}},
        {"PAGOS", "Exportacion", {{"Exportacion", v20}}},
        {"DETHONORARIOS", "ObjetoImp", {{"ObjetoImp", v20}}},
        {"DETPAGOS", "ObjetoImp", {{"ObjetoImp", v20}}},
        {"CAT_USOCFDI", "C_REGIMENFISCALRECEPTOR", {{"C_REGIMENFISCALRECEPTOR", tipo::varchar(200)}}},
        // The authority's pattern of a country's tax registration numbers, against which a foreign
        // receiver's number is checked.
        {"CAT_PAIS", "FORMATOREGIDTRIB", {{"FORMATOREGIDTRIB", tipo::varchar(200)}}},
        {"CLIENTES", "RegimenFiscalReceptor", {{"RegimenFiscalReceptor", v20}}},
        {"ARTICULOS", "ObjetoImp", {{"ObjetoImp", v20}}},
        {"RECEPCION_PAGOS", "PARTIDA", {{"PARTIDA", tipo::entero()}, {"CONTROL_RP", tipo::entero()}}},
        {"PAGOS_DETDR",
         "EQUIVALENCIA_DR",
         {{"CONTROL_RP", tipo::entero()},
          {"EQUIVALENCIA_DR", equivalencia},
          {"OBJETO_IMP_DR", tipo::varchar(10)}}},
        {"TEMP_PAGOS_DETDR",
         "EQUIVALENCIA_DR",
         {{"CONTROL_RP", tipo::entero()},
          {"EQUIVALENCIA_DR", equivalencia},
          {"OBJETO_IMP_DR", tipo::varchar(10)}}},
        // A line's staged rows carry the key of the capture they belong to, so that captures under
        // one login on two workstations never meet; a staged tax keeps its catalog code.
        {"TEMP_IMPUESTOS", "CAPTURA", {{"CAPTURA", tipo::varchar(40)}, {"C_IMPUESTO", tipo::varchar(10)}}},
        {"TEMP_DATOSADUANALES", "CAPTURA", {{"CAPTURA", tipo::varchar(40)}}},
        // The complements' staged rows carry the capture's key as well.
        {"TEMP_IMPLOCALES", "CAPTURA", {{"CAPTURA", tipo::varchar(40)}}},
        {"TEMP_REGINE", "CAPTURA", {{"CAPTURA", tipo::varchar(40)}}},
        {"TEMP_COMERCIOEXTERIOR", "CAPTURA", {{"CAPTURA", tipo::varchar(40)}}},
        {"TEMP_CE_MERCANCIA", "CAPTURA", {{"CAPTURA", tipo::varchar(40)}}},
        {"TEMP_CE_DESCESPECIFICAS", "CAPTURA", {{"CAPTURA", tipo::varchar(40)}}},
        {"TEMP_NOTARIOSPUBLICOS", "CAPTURA", {{"CAPTURA", tipo::varchar(40)}}},
        {"TEMP_DESCINMUEBLES", "CAPTURA", {{"CAPTURA", tipo::varchar(40)}}},
        {"TEMP_ENAJENANTESYADQUIRIENTES", "CAPTURA", {{"CAPTURA", tipo::varchar(40)}}},
        {"TEMP_REGSPCONSTRUCCION", "CAPTURA", {{"CAPTURA", tipo::varchar(40)}}},
        {"TEMP_REGIEDU", "CAPTURA", {{"CAPTURA", tipo::varchar(40)}}},
        {"TEMP_ADDENDA", "CAPTURA", {{"CAPTURA", tipo::varchar(40)}}},
    };
    // Shows nothing: a failed statement is passed over. A companion column that the table has
    // already (TEMP_PAGOS_DETDR.CONTROL_RP, there from its creation) is not added again; only the
    // probed column decides whether a row runs.
    Paso p(e);
    for (const auto &f : filas) {
        if (p.columna(q(f.tabla), q(f.sonda)) == Sonda::Existe)
            continue;
        for (const auto &a : f.columnas) {
            if (QLatin1String(a.columna) != QLatin1String(f.sonda) &&
                p.columna(q(f.tabla), q(a.columna)) == Sonda::Existe)
                continue;
            p.agrega(q(f.tabla), columna(a.columna, a.tipo));
        }
    }
    ColumnInfo c;
    if (p.columna(QStringLiteral("CLAFIEL"), QStringLiteral("CERTIFICADO"), &c) == Sonda::Existe &&
        c.type.type == SqlType::VarChar && c.type.length < 150)
        p.cambiaTipo(QStringLiteral("CLAFIEL"), QStringLiteral("CERTIFICADO"), tipo::varchar(150));
    // A document's exchange rate takes six decimals; money kept four.
    for (const char *tabla : {"HONORARIOS", "PAGOS"})
        if (p.columna(q(tabla), QStringLiteral("TIPOCAMBIO"), &c) == Sonda::Existe &&
            c.type.type == SqlType::Money)
            p.cambiaTipo(q(tabla), QStringLiteral("TIPOCAMBIO"), tipo::decimal(19, 6));
    for (const char *tabla : {"PAGOS_DETDR", "TEMP_PAGOS_DETDR"})
        if (p.columna(q(tabla), QStringLiteral("EQUIVALENCIA_DR"), &c) == Sonda::Existe &&
            c.type.type == SqlType::Decimal && c.type.scale < 10)
            p.cambiaTipo(q(tabla), QStringLiteral("EQUIVALENCIA_DR"), equivalencia);
    p.limpia();
}

// ---- 29 -------------------------------------------------------------------------------------

void GuardaArchivosCsdSerie(Entorno &e)
{
    // The certificate and the still-encrypted key live with the series, so that every workstation
    // of a shared database seals with them and no program folder has to hold them.
    Paso p(e);
    for (const char *c : {"DATOSLLAVE", "DATOSCER"})
        if (p.columna(QStringLiteral("CLAFIEL"), q(c)) != Sonda::Existe)
            p.agrega(QStringLiteral("CLAFIEL"), columna(c, tipo::image()));
    p.revisa(titulo::TELORIN, texto::conexionAlter("CLAFIEL"));
}

} // namespace schema
