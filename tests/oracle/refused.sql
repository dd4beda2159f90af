# Statements the suite sends on purpose although Oracle refuses them: each one is a test of a
# failure. An entry: "-- test: <test>", "-- why: <reason>", then the statement exactly as the
# trace holds it, then a line "--8<--".
-- test: tst_C_PesquisaGlobal2
-- why: a search with no column chosen writes an empty column name into the filter line; the test asserts that the failure is reported and that the next search works
SELECT * FROM (
SELECT SUBSTR(M.nome, 1, 80) "Nome",
       M.codigo_material "Código",
       A.descricao "Marca",
       F.nome "Família",
       G.nome "Grupo"
  FROM qorta_mat.material M, QORTA_MAT.Marca A,
       QORTA_MAT.Familia F, QORTA_MAT.Grupo G
 WHERE M.codigo_marca = A.codigo_marca
   AND M.codigo_familia = F.codigo_familia
   AND M.codigo_familia = G.codigo_familia
   AND M.codigo_grupo = G.codigo_grupo
   AND M.TIPO_MATERIAL = 'M'
)
/* Clausula WHERE */
WHERE Upper("") LIKE '%ZQX%'
/* Clausula ORDER BY */
--8<--
-- test: tst_filtroglobal
-- why: the filter's test run of a criterion with a syntax error ("= =") must fail and be reported
SELECT * FROM ( SELECT T.ID_TRANSFERENCIA, T.DATA, T.SITUACAO, A.NOME NOME_ALMOXARIFADO
  FROM QORTA_MAT.TRANSFERENCIA T, QORTA_MAT.ALMOXARIFADO A
 WHERE A.CODIGO_ALMOXARIFADO = T.CODIGO_ALMOXARIFADO
   AND A.CODIGO_EMPRESA = :EMPRESA
) X where ("SITUACAO" = = 'P') and 1 = 0
--8<--
-- test: tst_databaseroutines
-- why: ProximoSequencial with a sequence name that is no name ("1 + ") must report that the sequence does not exist
SELECT 1 +.NEXTVAL SEQUENCIAL FROM DUAL
--8<--
-- test: tst_C_PesquisaGlobal
-- why: a title sort on a statement whose first "where" lies inside a column name (NOWHERE) rewrites it into a broken statement; the test asserts the error and that the statement is restored
SELECT CODIGO_UNIDADE_MEDIDA NO where FROM QORTA_MAT.UNIDADE_MEDIDA
 WHERE CODIGO_UNIDADE_MEDIDA LIKE 'ZQ%' order by "NOWHERE" ASC /* ORDER ASC */
--8<--
