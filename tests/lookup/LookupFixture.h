/*
 * Opens a LibrarySession whose createLookups and freeLookups parts point at criaPesquisas and
 * liberaPesquisas, then inserts rows that the lookup tests search for. Material 990001 gives
 * SqlUnidades a known answer of three rows: ZQA as its own unit, and ZQB and ZQC through
 * UNIDADE_EQUIVALENTE. The union drops a unit that is reached twice. One :codigo_material name
 * serves all three branches, so a single bound value reaches each of them. The transfer statements
 * come from TransferenciaPesquisas, so the tests run the same text the screens give the lookups.
 * tst_C_PesquisaGlobal opens one session per test in init and drops it in cleanup.
 */
#pragma once

#include "lookup/LookupDialogs.h"
#include "support/LibrarySession.h"
#include "transfer/TransferenciaPesquisas.h"

#include <QString>
#include <QStringList>

#include <memory>

// The library loaded over a fresh embedded database with its lookup dialogs, plus a few rows
// of our own that the lookups' real statements list among the demo rows: their names start
// with "ZQX" so that a search can single them out.
namespace lookupfixture {

// The statements the transfer screens give the lookups.
inline const QString SqlAlmoxarifadoOrigem = TransferenciaPesquisas::AlmoxarifadoOrigem();
// These are inline variables, so every test file that includes this header shares one copy of each
// statement.
inline const QString SqlAlmoxarifadoDestino = TransferenciaPesquisas::AlmoxarifadoDestino();
inline const QString SqlMaterial = TransferenciaPesquisas::Material();
// The units of a material, by description and code, for the basic lookup.
inline const QStringList SqlUnidades{
    QStringLiteral("select u.descricao \"Descrição\", v.codigo_unidade_medida \"Código\""),
    QStringLiteral("  from (select m.codigo_unidade_medida from qorta_mat.material m"),
    QStringLiteral("         where m.codigo_material = :codigo_material"),
    QStringLiteral("        union"),
    QStringLiteral("        select p.codigo_unidade_medida from qorta_ven.produto p"),
    QStringLiteral("         where p.codigo_material = :codigo_material"),
    QStringLiteral("        union"),
    QStringLiteral("        select e.codigo_unidade_medida from qorta_mat.unidade_equivalente e"),
    QStringLiteral("         where e.codigo_material = :codigo_material) v,"),
    QStringLiteral("       qorta_mat.unidade_medida u"),
    QStringLiteral(" where u.codigo_unidade_medida = v.codigo_unidade_medida")};

// Our material and its units: its own unit ZQA, equivalent units ZQB and ZQC.
constexpr int Material = 990001;
// The name of 990002 holds a quote, a percent and an underscore. The name of 990003 lets a search
// for '100%_azul' show how % and _ act: as LIKE wildcards, the pattern matches both names.
constexpr int MaterialAspas = 990002;

// Each call builds its own session, and the rows below are added to that session's database only.
inline std::unique_ptr<testsupport::LibrarySession> abreSessao()
{
    testsupport::LibrarySession::Options options;
    options.parts.createLookups = &criaPesquisas;
    options.parts.freeLookups = &liberaPesquisas;
    auto sessao = std::make_unique<testsupport::LibrarySession>(options);
    const QSqlDatabase db = sessao->db();
    using testsupport::exec;
    exec(db, "INSERT INTO QORTA_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('ZQA', 'ZQX "
             "Unidade')");
    // SQL doubles a quote inside a literal, so ZQB's description is stored as ZQX Caixa d'água.
    // That is the text tst_C_PesquisaGlobal expects back from GetResults(1).
    exec(db, "INSERT INTO QORTA_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) "
             "VALUES ('ZQB', 'ZQX Caixa d''água')");
    // ZQC's description carries a literal percent and underscore, so a search typed with them
    // still finds it whether they act as wildcards or as themselves.
    exec(db, "INSERT INTO QORTA_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) "
             "VALUES ('ZQC', 'ZQX Pacote 100%_x')");
    // The brand, family and group go in before the materials, which refer to them by 990001 and
    // group 1.
    exec(db, "INSERT INTO QORTA_MAT.MARCA (CODIGO_MARCA, DESCRICAO) VALUES (990001, 'ZQX Marca')");
    exec(db, "INSERT INTO QORTA_MAT.FAMILIA (CODIGO_FAMILIA, NOME) VALUES (990001, 'ZQX Família')");
    exec(db,
         "INSERT INTO QORTA_MAT.GRUPO (CODIGO_FAMILIA, CODIGO_GRUPO, NOME) VALUES (990001, 1, 'ZQX Grupo')");
    // All four materials share unit ZQA, so every one of them yields at least one row in
    // SqlUnidades.
    exec(db, "INSERT INTO QORTA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, TIPO_MATERIAL, "
             "CODIGO_MARCA, CODIGO_FAMILIA, CODIGO_GRUPO) "
             "VALUES (990001, 'ZQX Parafuso sextavado', 'ZQA', 'M', 990001, 990001, 1)");
    exec(db, "INSERT INTO QORTA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, TIPO_MATERIAL, "
             "CODIGO_MARCA, CODIGO_FAMILIA, CODIGO_GRUPO) "
             "VALUES (990002, 'ZQX Caixa d''água 100%_azul', 'ZQA', 'M', 990001, 990001, 1)");
    exec(db, "INSERT INTO QORTA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, TIPO_MATERIAL, "
             "CODIGO_MARCA, CODIGO_FAMILIA, CODIGO_GRUPO) "
             "VALUES (990003, 'ZQX Caixa 1000 azul', 'ZQA', 'M', 990001, 990001, 1)");
    // This material has type 'P', while the other three have 'M'.
    exec(db, "INSERT INTO QORTA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, TIPO_MATERIAL, "
             "CODIGO_MARCA, CODIGO_FAMILIA, CODIGO_GRUPO) "
             "VALUES (990004, 'ZQX Produto de venda', 'ZQA', 'P', 990001, 990001, 1)");
    // Factors 10 and 100 make ZQB and ZQC equivalents of 990001, which gives SqlUnidades its
    // second and third row for that material.
    exec(
        db,
        "INSERT INTO QORTA_MAT.UNIDADE_EQUIVALENTE (CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, FATOR_CONVERSAO) "
        "VALUES (990001, 'ZQB', 10)");
    exec(
        db,
        "INSERT INTO QORTA_MAT.UNIDADE_EQUIVALENTE (CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, FATOR_CONVERSAO) "
        "VALUES (990001, 'ZQC', 100)");
    // Two storerooms have ATIVO 1, one of them with a quoted name, and two have ATIVO 0.
    exec(db, "INSERT INTO QORTA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA, ATIVO) "
             "VALUES (990001, 'ZQX Central', 1, 1)");
    exec(db, "INSERT INTO QORTA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA, ATIVO) "
             "VALUES (990002, 'ZQX Depósito d''água', 1, 1)");
    exec(db, "INSERT INTO QORTA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA, ATIVO) "
             "VALUES (990003, 'ZQX Desativado', 1, 0)");
    exec(db, "INSERT INTO QORTA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA, ATIVO) "
             "VALUES (990004, 'ZQX Desativado dois', 1, 0)");
    // The caller owns the session; resetting the returned pointer ends it.
    return sessao;
}

} // namespace lookupfixture
