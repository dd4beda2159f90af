/*
 * Returns fixed lookup statements for the transfer screens; each call builds a new string, and
 * nothing is bound or run here.
 */
#include "transfer/TransferenciaPesquisas.h"

namespace TransferenciaPesquisas {

QString AlmoxarifadoOrigem()
{
    // The origin lookup reads the whole table, including the ativo column; the destination lookup
    // reads the V_ALMOXARIFADO view without it.
    return QStringLiteral(
        "SELECT CODIGO_ALMOXARIFADO \"Código\", NOME \"Nome\", ativo FROM QORTA_MAT.ALMOXARIFADO");
}

QString AlmoxarifadoDestino()
{
    return QStringLiteral(
        "SELECT CODIGO_ALMOXARIFADO \"Código\", NOME \"Nome\" FROM QORTA_MAT.V_ALMOXARIFADO");
}

QString Material()
{
    // The group is joined on both family and group code, because a group code is matched within
    // its family; only rows with TIPO_MATERIAL 'M' are listed.
    return QStringLiteral("SELECT SUBSTR(M.nome, 1, 80) \"Nome\",\n"
                          "       M.codigo_material \"Código\",\n"
                          "       A.descricao \"Marca\",\n"
                          "       F.nome \"Família\",\n"
                          "       G.nome \"Grupo\"\n"
                          "  FROM qorta_mat.material M, QORTA_MAT.Marca A,\n"
                          "       QORTA_MAT.Familia F, QORTA_MAT.Grupo G\n"
                          " WHERE M.codigo_marca = A.codigo_marca\n"
                          "   AND M.codigo_familia = F.codigo_familia\n"
                          "   AND M.codigo_familia = G.codigo_familia\n"
                          "   AND M.codigo_grupo = G.codigo_grupo\n"
                          "   AND M.TIPO_MATERIAL = 'M'");
}

} // namespace TransferenciaPesquisas
