/*
 * Builds the SQL text of the transfer screens' datasets, one function per statement, each
 * returning a new list of lines that the caller may change. The transfer list, its insert, modify
 * and delete, and the invoice-situation query serve the header. The item query and its three
 * updates serve the items; the item insert and modify share one column list, so both name the same
 * columns with parameters of the same names. Q_Origem and Q_Destino read the output invoice and
 * the destination receipt. ContaItensSemGrupoIcms and UnidadesDoMaterial join a fixed body to an
 * optional last line.
 */
#include "transfer/TransferenciaSql.h"

namespace TransferenciaSql {

// Joins each transfer to its origin and destination warehouses (the same table twice, under two
// aliases), so a transfer whose warehouse code has no warehouse row is left out. The output
// invoice is an outer join: a transfer without one still lists, and NVL turns its missing
// situation into 'X'. The situations shown come from the QORTA.CLAUSULA_IN rows under CHAVE 0, not
// from a parameter.
QStringList Q_Transferencia()
{
    return {
        QStringLiteral(" SELECT /*PRG# 2091*/ TRANSFERENCIA.ID_TRANSFERENCIA ,"),
        QStringLiteral("        TRANSFERENCIA.CODIGO_ALMOXARIFADO ,"),
        QStringLiteral("        ALMOXARIFADO.NOME NOME_ALMOXARIFADO ,"),
        QStringLiteral("        ALMOXARIFADO.CODIGO_EMPRESA ,"),
        QStringLiteral("        ALMOXARIFADO.TERCEIROS TERCEIROS_ORIGEM ,"),
        QStringLiteral("        TRANSFERENCIA.CODIGO_ALMOXARIFADO_DESTINO ,"),
        QStringLiteral("        ALMOXARIFADO_DESTINO.NOME NOME_ALMOXARIFADO_DESTINO ,"),
        QStringLiteral("        ALMOXARIFADO_DESTINO.CODIGO_EMPRESA CODIGO_EMPRESA_DESTINO ,"),
        QStringLiteral("        ALMOXARIFADO_DESTINO.TERCEIROS TERCEIROS_DESTINO ,"),
        QStringLiteral("        TRANSFERENCIA.DATA ,"),
        QStringLiteral("        TRANSFERENCIA.SEQUENCIAL_NOTA_ENTRADA ,"),
        QStringLiteral("        TRANSFERENCIA.SEQUENCIAL_NOTA_SAIDA ,"),
        QStringLiteral("        TRANSFERENCIA.USUARIO_ALTERACAO ,"),
        QStringLiteral("        TRANSFERENCIA.DATA_ALTERACAO ,"),
        QStringLiteral("        NVL(NOTA_SAIDA.SITUACAO,'X') SITUACAO_NOTA_SAIDA ,"),
        QStringLiteral("        TRANSFERENCIA.SITUACAO"),
        QStringLiteral("   FROM QORTA_MAT.TRANSFERENCIA,"),
        QStringLiteral("        QORTA_MAT.NOTA_SAIDA,"),
        QStringLiteral("        QORTA_MAT.ALMOXARIFADO ALMOXARIFADO_DESTINO,"),
        QStringLiteral("        QORTA_MAT.ALMOXARIFADO"),
        QStringLiteral(
            "  WHERE TRANSFERENCIA.CODIGO_ALMOXARIFADO         = ALMOXARIFADO.CODIGO_ALMOXARIFADO"),
        QStringLiteral(
            "    AND TRANSFERENCIA.CODIGO_ALMOXARIFADO_DESTINO = ALMOXARIFADO_DESTINO.CODIGO_ALMOXARIFADO"),
        QStringLiteral(
            "    AND NOTA_SAIDA.SEQUENCIAL_NOTA_SAIDA (+)      = TRANSFERENCIA.SEQUENCIAL_NOTA_SAIDA"),
        QStringLiteral(
            "    AND TRANSFERENCIA.SITUACAO IN (SELECT CARACTER FROM QORTA.CLAUSULA_IN WHERE CHAVE = 0)"),
        QStringLiteral("ORDER BY TRANSFERENCIA.DATA DESC"),
    };
}

// Sets only the header's own columns; SITUACAO and both invoice sequentials are not written by
// this statement. Each parameter has its column's name.
QStringList Upd_Transferencia_Insert()
{
    return {
        QStringLiteral("insert into /*PRG# 2091*/ QORTA_MAT.TRANSFERENCIA"),
        QStringLiteral(
            "  (ID_TRANSFERENCIA, CODIGO_ALMOXARIFADO, CODIGO_ALMOXARIFADO_DESTINO, DATA, USUARIO_ALTERACAO, "
            "DATA_ALTERACAO)"),
        QStringLiteral("values"),
        QStringLiteral("  (:ID_TRANSFERENCIA, :CODIGO_ALMOXARIFADO, :CODIGO_ALMOXARIFADO_DESTINO, :DATA, "
                       ":USUARIO_ALTERACAO, :DATA_ALTERACAO)"),
    };
}

// ID_TRANSFERENCIA is assigned too, and the row is found by OLD_ID_TRANSFERENCIA, so a changed key
// still reaches its row. The invoice columns and SITUACAO are never touched.
QStringList Upd_Transferencia_Modify()
{
    return {
        QStringLiteral("update /*PRG# 2091*/ QORTA_MAT.TRANSFERENCIA"),
        QStringLiteral("set"),
        QStringLiteral("  ID_TRANSFERENCIA = :ID_TRANSFERENCIA,"),
        QStringLiteral("  CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO,"),
        QStringLiteral("  CODIGO_ALMOXARIFADO_DESTINO = :CODIGO_ALMOXARIFADO_DESTINO,"),
        QStringLiteral("  DATA = :DATA,"),
        QStringLiteral("  USUARIO_ALTERACAO = :USUARIO_ALTERACAO,"),
        QStringLiteral("  DATA_ALTERACAO = :DATA_ALTERACAO"),
        QStringLiteral("where"),
        QStringLiteral("  ID_TRANSFERENCIA = :OLD_ID_TRANSFERENCIA"),
    };
}

QStringList Upd_Transferencia_Delete()
{
    return {
        QStringLiteral("delete /*PRG# 2091*/ from QORTA_MAT.TRANSFERENCIA"),
        QStringLiteral("where"),
        QStringLiteral("  ID_TRANSFERENCIA = :OLD_ID_TRANSFERENCIA"),
    };
}

// An inner join, unlike Q_Transferencia's outer one: a transfer with no output invoice returns no
// row here rather than 'X'.
QStringList Q_NotaSaida()
{
    return {
        QStringLiteral("select /*PRG# 2091*/ transferencia.id_transferencia,"),
        QStringLiteral("       nota_saida.situacao"),
        QStringLiteral(" from qorta_mat.nota_saida,"),
        QStringLiteral("      qorta_mat.transferencia"),
        QStringLiteral(" where nota_saida.sequencial_nota_saida = transferencia.sequencial_nota_saida"),
        QStringLiteral("   and transferencia.id_transferencia = :id_transferencia"),
    };
}

// GERADO counts the item's rows in ITEM_ENTRADA_GRADE. DECODE turns CX, CT and UN into '0', '1'
// and '2', so those three sort in that order; any other unit sorts by its own code text against
// those strings, and the material name breaks ties.
QStringList Q_Item_Transferencia()
{
    return {
        QStringLiteral("SELECT /*PRG# 2093*/ I.ID_ITEM_TRANSFERENCIA ,"),
        QStringLiteral("       I.ID_TRANSFERENCIA ,"),
        QStringLiteral("       I.CODIGO_MATERIAL ,"),
        QStringLiteral("       I.QUANTIDADE ,"),
        QStringLiteral("       I.CODIGO_UNIDADE_MEDIDA ,"),
        QStringLiteral("       I.QUANTIDADE_DIGITADA ,"),
        QStringLiteral("       I.CODIGO_UNIDADE_DIGITADA ,"),
        QStringLiteral("       I.SEQUENCIAL_MATERIAL ,"),
        QStringLiteral("       I.SEQUENCIAL_MATERIAL_DESTINO ,"),
        QStringLiteral("       I.ID_LOTE ,"),
        QStringLiteral("       M.NOME NOME_MATERIAL ,"),
        QStringLiteral("       I.VALOR_UNITARIO ,"),
        QStringLiteral("       I.VALOR_TOTAL ,"),
        QStringLiteral("       ( SELECT COUNT(*) FROM QORTA_MAT.ITEM_ENTRADA_GRADE"),
        QStringLiteral("WHERE ITEM_ENTRADA_GRADE.ID_ITEM_TRANSFERENCIA = I.ID_ITEM_TRANSFERENCIA  ) GERADO"),
        QStringLiteral("  FROM QORTA_MAT.ITEM_TRANSFERENCIA I"),
        QStringLiteral("     , QORTA_MAT.MATERIAL M"),
        QStringLiteral(" WHERE I.CODIGO_MATERIAL  = M.CODIGO_MATERIAL"),
        QStringLiteral("   AND I.ID_TRANSFERENCIA = :ID_TRANSFERENCIA"),
        QStringLiteral(" ORDER BY DECODE(I.CODIGO_UNIDADE_DIGITADA, 'CX', '0', 'CT', '1', 'UN', '2', "
                       "I.CODIGO_UNIDADE_DIGITADA) , M.NOME"),
    };
}

namespace {
// Shared by the item insert and modify, in this order: adding a column here adds it, with a
// parameter of the same name, to both. Columns the item query reads but this list lacks
// (SEQUENCIAL_MATERIAL, ID_LOTE and the rest) are never written by them.
const QStringList ItemColumns{
    QStringLiteral("ID_ITEM_TRANSFERENCIA"),
    QStringLiteral("ID_TRANSFERENCIA"),
    QStringLiteral("CODIGO_MATERIAL"),
    QStringLiteral("QUANTIDADE"),
    QStringLiteral("CODIGO_UNIDADE_MEDIDA"),
    QStringLiteral("QUANTIDADE_DIGITADA"),
    QStringLiteral("CODIGO_UNIDADE_DIGITADA"),
    QStringLiteral("VALOR_UNITARIO"),
    QStringLiteral("VALOR_TOTAL"),
};
} // namespace

// The value list is each column with ':' in front, in the same order. For example,
// "(ID_ITEM_TRANSFERENCIA, ID_TRANSFERENCIA, …)" gets "(:ID_ITEM_TRANSFERENCIA, :ID_TRANSFERENCIA,
// …)", so position n of the values matches column n.
QStringList Upd_Item_Transferencia_Insert()
{
    QStringList values;
    for (const QString& c : ItemColumns)
        values.append(QLatin1Char(':') + c);
    return {
        QStringLiteral("insert /*PRG# 2093*/ into QORTA_MAT.ITEM_TRANSFERENCIA"),
        QStringLiteral("  (") + ItemColumns.join(QStringLiteral(", ")) + QLatin1Char(')'),
        QStringLiteral("values"),
        QStringLiteral("  (") + values.join(QStringLiteral(", ")) + QLatin1Char(')'),
    };
}

QStringList Upd_Item_Transferencia_Modify()
{
    QStringList lines{QStringLiteral("update /*PRG# 2093*/ QORTA_MAT.ITEM_TRANSFERENCIA"),
                      QStringLiteral("set")};
    // Every assignment but the last gets a comma, since i + 1 < size fails only for the last. With
    // the nine columns, eight lines end in a comma and the ninth runs straight into "where".
    for (int i = 0; i < ItemColumns.size(); ++i)
        lines.append(QStringLiteral("  ") + ItemColumns[i] + QStringLiteral(" = :") + ItemColumns[i] +
                     (i + 1 < ItemColumns.size() ? QStringLiteral(",") : QString()));
    lines.append(QStringLiteral("where"));
    // The old key finds the row, so the SET may change ID_ITEM_TRANSFERENCIA itself.
    lines.append(QStringLiteral("  ID_ITEM_TRANSFERENCIA = :OLD_ID_ITEM_TRANSFERENCIA"));
    return lines;
}

QStringList Upd_Item_Transferencia_Delete()
{
    return {
        QStringLiteral("delete /*PRG# 2093*/ from QORTA_MAT.ITEM_TRANSFERENCIA"),
        QStringLiteral("where"),
        QStringLiteral("  ID_ITEM_TRANSFERENCIA = :OLD_ID_ITEM_TRANSFERENCIA"),
    };
}

// DECODE gives a text for G, I, C and R; any other situation gives null in that column, while the
// raw n.situacao is returned as well. codigo_fornecedor is null when the client's entity has no
// supplier row. An invoice whose client is missing from qorta_fin.cliente gives no row.
QStringList Q_Origem()
{
    return {
        QStringLiteral("SELECT /*PRG# 2093*/n.nota_saida,"),
        QStringLiteral("       n.data_emissao,"),
        QStringLiteral(
            "       decode(n.situacao, 'G', 'Gerada', 'I', 'Impressa', 'C', 'Cancelada','R','Denegada') "
            "Situacao,"),
        QStringLiteral("       n.data_saida,"),
        QStringLiteral("       (SELECT f.codigo_fornecedor FROM qorta_mat.fornecedor f WHERE f.id_entidade = "
                       "c.id_entidade) codigo_fornecedor,"),
        QStringLiteral("       n.situacao"),
        QStringLiteral("  FROM qorta_mat.transferencia t,"),
        QStringLiteral("       qorta_mat.nota_saida n,"),
        QStringLiteral("       qorta_fin.cliente c"),
        QStringLiteral(" WHERE t.sequencial_nota_saida = n.sequencial_nota_saida"),
        QStringLiteral("   AND n.codigo_cliente = c.codigo_cliente"),
        QStringLiteral("   AND t.Id_Transferencia = :Id_Transferencia"),
    };
}

// All three parameters must be bound. Only a receipt matching its number, supplier code and issue
// date returns its entry date and user.
QStringList Q_Destino()
{
    return {
        QStringLiteral("SELECT /*PRG# 2093*/ n.Data_Entrada, "),
        QStringLiteral("       n.usuario"),
        QStringLiteral("  FROM qorta_mat.nota_entrada@MASTER n"),
        QStringLiteral(" WHERE n.nota_entrada = :nota_entrada"),
        QStringLiteral("   AND n.codigo_fornecedor = :codigo_fornecedor"),
        QStringLiteral("   AND n.data_emissao = :data_emissao"),
    };
}

// COUNT always returns one row, and N is 0 when every item's material has a group. NVL makes a
// null group count the same as group 0. The inner join to V_PRODUTO means an item whose material
// has no product row is never counted.
QStringList ContaItensSemGrupoIcms(bool porMaterial)
{
    QStringList lines{
        QStringLiteral("      SELECT COUNT(1) N  "),
        QStringLiteral("        FROM QORTA_MAT.ITEM_TRANSFERENCIA I "),
        QStringLiteral("           , QORTA_MAT.MATERIAL M           "),
        QStringLiteral("           , QORTA_VEN.V_PRODUTO P          "),
        QStringLiteral("       WHERE NVL(P.CODIGO_GRUPO_ICMS,0) = 0 "),
        QStringLiteral("         AND P.CODIGO_MATERIAL  = I.CODIGO_MATERIAL "),
        QStringLiteral("         AND I.CODIGO_MATERIAL  = M.CODIGO_MATERIAL "),
        QStringLiteral("         AND I.ID_TRANSFERENCIA = :ID_TRANSFERENCIA "),
    };
    // This line brings in the :CODIGO_MATERIAL parameter, which must be bound only when
    // porMaterial is true.
    if (porMaterial)
        lines.append(QStringLiteral("         AND I.CODIGO_MATERIAL  = :CODIGO_MATERIAL  "));
    return lines;
}

// The material's own unit gets factor 1. UNION removes duplicate (unit, factor) pairs, but one
// unit with two different factors stays twice. The join to unidade_medida drops units not
// registered there. For example, colunas "v.codigo_unidade_medida" and ordem "order by v.fator"
// give "select v.codigo_unidade_medida" as the first line and the order as the last.
QStringList UnidadesDoMaterial(const QString& colunas, const QString& ordem)
{
    QStringList linhas{
        QStringLiteral("select ") + colunas,
        QStringLiteral("  from (select m.codigo_unidade_medida, 1 fator"),
        QStringLiteral("          from qorta_mat.material m"),
        QStringLiteral("         where m.codigo_material = :codigo_material"),
        QStringLiteral("        union"),
        QStringLiteral("        select p.codigo_unidade_medida, p.quantidade_caixa fator"),
        QStringLiteral("          from qorta_ven.produto p"),
        QStringLiteral("         where p.codigo_material = :codigo_material"),
        QStringLiteral("        union"),
        QStringLiteral("        select e.codigo_unidade_medida, e.fator_conversao fator"),
        QStringLiteral("          from qorta_mat.unidade_equivalente e"),
        QStringLiteral("         where e.codigo_material = :codigo_material) v,"),
        QStringLiteral("       qorta_mat.unidade_medida u"),
        QStringLiteral(" where u.codigo_unidade_medida = v.codigo_unidade_medida"),
    };
    // With an empty ordem the rows come in no set order.
    if (!ordem.isEmpty())
        linhas.append(ordem);
    return linhas;
}

} // namespace TransferenciaSql
