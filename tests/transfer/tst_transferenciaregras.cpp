/*
 * Checks each rule of TransferenciaRegras against the demo database, with a fresh library session
 * per test and no window. Rules needing no data (somenteMaterial, quantidadeDigitada,
 * quantidadesDoTamanho, conversaoRecusada, nomeDbLinkValido) are called as static functions. The
 * rest run on a TransferenciaRegras built for the call, optionally for a named database. Refusals
 * come back as a Veredito, alone or inside Conversao, Valorizacao and DbLink, whose flag and exact
 * text comparaVeredito checks; lookups return optionals, empty when nothing is found. grupoIcms
 * and dbLinkDaEmpresa change demo rows before calling the rule.
 */
#include "platform/db/DatabaseError.h"
#include "support/LibrarySession.h"
#include "transfer/TransferenciaRegras.h"

#include <QtTest>

#include <cmath>
#include <memory>

using namespace testsupport;
using Veredito = TransferenciaRegras::Veredito;

// The rules of a transfer over the demo database, with the library loaded and no screen at all
// (hostdb/DemoSeeder.cpp): warehouses 1 and 2 of company 1, 3 inactive, 4 of third parties, 10 of
// company 2; material 1 in UN with CX (100) and CT (12); 2 in PR with a sales box CX of 12; 3
// without an ICMS tax group; 4 in SC with KG (0.02); 5 deactivated in warehouse 1; 6 not
// registered in company 2; 7 blocked; 8 blocked and released since; 9 of direct application; 10
// a product ('P') sold in sizes; 11 a material sold in sizes. Company 2 is reached through the
// link FILIAL2.
class tst_TransferenciaRegras final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void almoxarifadoDeOrigem_data();
    void almoxarifadoDeOrigem();
    void almoxarifadoDeDestino_data();
    void almoxarifadoDeDestino();
    void bloqueioDoMaterial_data();
    void bloqueioDoMaterial();
    void validaAlmoxarifado_data();
    void validaAlmoxarifado();
    void material_data();
    void material();
    void somenteMaterial_data();
    void somenteMaterial();
    void unidadeInicial_data();
    void unidadeInicial();
    void materialEmGrade_data();
    void materialEmGrade();
    void materialDoItem_data();
    void materialDoItem();
    void quantidadeDigitada_data();
    void quantidadeDigitada();
    void quantidadesDoTamanho_data();
    void quantidadesDoTamanho();
    void conversaoRecusada_data();
    void conversaoRecusada();
    void converteQuantidade_data();
    void converteQuantidade();
    void valorizaItem_data();
    void valorizaItem();
    void grupoIcms_data();
    void grupoIcms();
    void dbLinkDaEmpresa_data();
    void dbLinkDaEmpresa();
    void rulesRunOnTheDatabaseTheyWereGiven();

private:
    QSqlDatabase db() const { return m_session->db(); }
    std::unique_ptr<LibrarySession> m_session;
};

namespace {

// Expected refusal texts, compared character for character, accents and punctuation included.
const QString Bloqueado = QStringLiteral("Não é possível realizar esta operação com um material bloqueado !");
const QString SomenteMaterial = QStringLiteral("Atenção! Somente é permitido informar material!");
const QString AplicacaoDireta = QStringLiteral("Operação não permitida! O Material informado está "
                                               "configurado como Aplicação Direta. Por favor verifique!");
const QString NaoEMaterial = QStringLiteral(
    "Operação não permitida! O Material informado não é do tipo Material. Por favor verifique!");
const QString UnidadeInvalida = QStringLiteral("Unidade medida inválida para o material informado !");
const QString NaoNumero = QStringLiteral(
    "Quantidade inválida! Informe somente números, com vírgula ou ponto antes das casas decimais.");
const QString Negativa = QStringLiteral("Quantidade inválida! A quantidade não pode ser negativa.");

// An empty expected message means the rule accepted: the refusal flag must be false and no text
// given; any other message means refused with exactly that text.
void comparaVeredito(const Veredito& veredito, const QString& mensagem)
{
    QCOMPARE(veredito.recusado, !mensagem.isEmpty());
    QCOMPARE(veredito.mensagem, mensagem);
}

} // namespace

void tst_TransferenciaRegras::init()
{
    // Each test function and each data row gets its own session, created here and dropped in
    // cleanup.
    m_session = std::make_unique<LibrarySession>();
}

void tst_TransferenciaRegras::cleanup()
{
    m_session.reset();
}

// --- The header's warehouses ---------------------------------------------------------------------

void tst_TransferenciaRegras::almoxarifadoDeOrigem_data()
{
    QTest::addColumn<double>("codigo");
    QTest::addColumn<bool>("encontrado");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<int>("empresa");
    QTest::addColumn<int>("terceiros");
    QTest::newRow("company 1") << 1.0 << true << "Almoxarifado Central" << 1 << 0;
    QTest::newRow("inactive is still found") << 3.0 << true << "Almoxarifado Obra Campinas" << 1 << 0;
    QTest::newRow("of third parties") << 4.0 << true << "Depósito Armazéns Bom Jesus" << 1 << 1;
    QTest::newRow("company 2") << 10.0 << true << "Almoxarifado Filial Nordeste" << 2 << 0;
    QTest::newRow("no such warehouse") << 999.0 << false << QString() << 0 << 0;
    QTest::newRow("no code") << 0.0 << false << QString() << 0 << 0;
}

void tst_TransferenciaRegras::almoxarifadoDeOrigem()
{
    QFETCH(double, codigo);
    QFETCH(bool, encontrado);
    QFETCH(QString, nome);
    QFETCH(int, empresa);
    QFETCH(int, terceiros);
    // Origin lookup finds any registered warehouse, inactive or of third parties and of either
    // company; only an unknown code or code 0 gives an empty result.
    const auto origem = TransferenciaRegras().almoxarifadoDeOrigem(codigo);
    QCOMPARE(origem.has_value(), encontrado);
    if (!origem)
        return;
    QCOMPARE(origem->nome.toString(), nome);
    QCOMPARE(origem->codigoEmpresa.toInt(), empresa);
    QCOMPARE(origem->terceiros.toInt(), terceiros);
}

void tst_TransferenciaRegras::almoxarifadoDeDestino_data()
{
    QTest::addColumn<double>("codigo");
    QTest::addColumn<bool>("encontrado");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<int>("empresa");
    QTest::addColumn<int>("terceiros");
    QTest::newRow("company 1") << 2.0 << true << "Almoxarifado de Manutenção" << 1 << 0;
    QTest::newRow("company 2") << 10.0 << true << "Almoxarifado Filial Nordeste" << 2 << 0;
    QTest::newRow("of third parties, company 2") << 13.0 << true << "Depósito Logística Recife" << 2 << 1;
    QTest::newRow("inactive is not a destination") << 3.0 << false << QString() << 0 << 0;
    QTest::newRow("no such warehouse") << 999.0 << false << QString() << 0 << 0;
}

void tst_TransferenciaRegras::almoxarifadoDeDestino()
{
    QFETCH(double, codigo);
    QFETCH(bool, encontrado);
    QFETCH(QString, nome);
    QFETCH(int, empresa);
    QFETCH(int, terceiros);
    // Destination lookup differs from origin: inactive warehouse 3 is not found, while third-party
    // warehouse 13 of company 2 is.
    const auto destino = TransferenciaRegras().almoxarifadoDeDestino(codigo);
    QCOMPARE(destino.has_value(), encontrado);
    if (!destino)
        return;
    QCOMPARE(destino->nome.toString(), nome);
    QCOMPARE(destino->codigoEmpresa.toInt(), empresa);
    QCOMPARE(destino->terceiros.toInt(), terceiros);
}

// --- The item's material -------------------------------------------------------------------------

void tst_TransferenciaRegras::bloqueioDoMaterial_data()
{
    QTest::addColumn<double>("material");
    QTest::addColumn<QString>("mensagem");
    // Only the latest state counts: 7, blocked last, is refused, while 8, released last, passes; a
    // material never blocked passes, and so does an unknown one.
    QTest::newRow("released, then blocked") << 7.0 << Bloqueado;
    QTest::newRow("blocked, then released") << 8.0 << QString();
    QTest::newRow("never blocked") << 1.0 << QString();
    QTest::newRow("no such material") << 999999.0 << QString();
}

void tst_TransferenciaRegras::bloqueioDoMaterial()
{
    QFETCH(double, material);
    QFETCH(QString, mensagem);
    comparaVeredito(TransferenciaRegras().bloqueioDoMaterial(material), mensagem);
}

void tst_TransferenciaRegras::validaAlmoxarifado_data()
{
    QTest::addColumn<double>("almoxarifado");
    QTest::addColumn<double>("empresa");
    QTest::addColumn<double>("material");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("mensagem");
    // The message names tipo, then the warehouse, company and material codes without decimals, so
    // 10.0, 1.0, 1.0 and Destino give "Destino (10) não pertence a empresa 1".
    QTest::newRow("origin stocks it") << 1.0 << 1.0 << 1.0 << "Origem" << QString();
    QTest::newRow("destination of company 2 stocks it") << 10.0 << 2.0 << 1.0 << "Destino" << QString();
    // A warehouse where the material is registered but deactivated gets its own message; not
    // registered, another company's warehouse, or an unknown material all share the other text,
    // which ends with a space.
    QTest::newRow("deactivated in the origin")
        << 1.0 << 1.0 << 5.0 << "Origem"
        << "Operação não permitida! Almoxarifado de Origem (1) desativado para o Material 5! Verifique o "
           "cadastro de Materiais!";
    // Material 5 is refused only where it is deactivated; warehouse 2 accepts it.
    QTest::newRow("active in another warehouse") << 2.0 << 1.0 << 5.0 << "Destino" << QString();
    QTest::newRow("not registered in the destination")
        << 10.0 << 2.0 << 6.0 << "Destino"
        << "ATENÇÃO: O almoxarifado de Destino (10) não pertence a empresa 2, ou não pertence ao material 6! "
           "Verifique o cadastro de Materiais! ";
    QTest::newRow("warehouse of another company")
        << 10.0 << 1.0 << 1.0 << "Destino"
        << "ATENÇÃO: O almoxarifado de Destino (10) não pertence a empresa 1, ou não pertence ao material 1! "
           "Verifique o cadastro de Materiais! ";
    QTest::newRow("no such material")
        << 1.0 << 1.0 << 999999.0 << "Origem"
        << "ATENÇÃO: O almoxarifado de Origem (1) não pertence a empresa 1, ou não pertence ao material "
           "999999! Verifique o cadastro de Materiais! ";
}

void tst_TransferenciaRegras::validaAlmoxarifado()
{
    QFETCH(double, almoxarifado);
    QFETCH(double, empresa);
    QFETCH(double, material);
    QFETCH(QString, tipo);
    QFETCH(QString, mensagem);
    comparaVeredito(TransferenciaRegras().validaAlmoxarifado(almoxarifado, empresa, material, tipo),
                    mensagem);
}

void tst_TransferenciaRegras::material_data()
{
    QTest::addColumn<double>("codigo");
    QTest::addColumn<bool>("encontrado");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("unidade");
    QTest::addColumn<QString>("tipo");
    // tipoMaterial is M for a material and P for a product.
    QTest::newRow("material") << 4.0 << true << "Cimento Portland CP-II 50kg"
                              << "SC"
                              << "M";
    QTest::newRow("product sold in sizes") << 10.0 << true << "Camiseta Uniforme Qorta"
                                           << "UN"
                                           << "P";
    QTest::newRow("no such material") << 999999.0 << false << QString() << QString() << QString();
}

void tst_TransferenciaRegras::material()
{
    QFETCH(double, codigo);
    QFETCH(bool, encontrado);
    QFETCH(QString, nome);
    QFETCH(QString, unidade);
    QFETCH(QString, tipo);
    const auto dados = TransferenciaRegras().material(codigo);
    QCOMPARE(dados.has_value(), encontrado);
    if (!dados)
        return;
    QCOMPARE(dados->nome.toString(), nome);
    QCOMPARE(dados->codigoUnidadeMedida, unidade);
    QCOMPARE(dados->tipoMaterial, tipo);
}

void tst_TransferenciaRegras::somenteMaterial_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("material") << "M" << QString();
    QTest::newRow("product") << "P" << SomenteMaterial;
    QTest::newRow("none (no such material)") << QString() << SomenteMaterial;
    // Only the exact upper-case M passes; P, the empty type an unknown material yields, and
    // lower-case m are all refused.
    QTest::newRow("lower case is another type") << "m" << SomenteMaterial;
}

void tst_TransferenciaRegras::somenteMaterial()
{
    QFETCH(QString, tipo);
    QFETCH(QString, mensagem);
    comparaVeredito(TransferenciaRegras::somenteMaterial(tipo), mensagem);
}

void tst_TransferenciaRegras::unidadeInicial_data()
{
    QTest::addColumn<double>("material");
    QTest::addColumn<QString>("unidade"); // null: none
    // The initial unit is not always the material's own: materials 1 and 2 get theirs, UN and PR,
    // while material 4 gets KG rather than SC; an unknown material gets none.
    QTest::newRow("own unit UN, CT 12 and CX 100") << 1.0 << "UN";
    QTest::newRow("own unit SC, KG 0.02") << 4.0 << "KG";
    QTest::newRow("own unit PR, sales box CX 12") << 2.0 << "PR";
    QTest::newRow("no such material") << 999999.0 << QString();
}

void tst_TransferenciaRegras::unidadeInicial()
{
    QFETCH(double, material);
    QFETCH(QString, unidade);
    const std::optional<QString> inicial = TransferenciaRegras().unidadeInicial(material);
    // A null expected string stands for an empty optional.
    QCOMPARE(inicial.has_value(), !unidade.isNull());
    if (inicial)
        QCOMPARE(*inicial, unidade);
}

void tst_TransferenciaRegras::materialEmGrade_data()
{
    QTest::addColumn<double>("material");
    QTest::addColumn<bool>("emGrade");
    // Being sold in sizes is not enough: only the product 10 counts, while material 11, also in
    // sizes, does not.
    QTest::newRow("product sold in sizes") << 10.0 << true;
    QTest::newRow("material sold in sizes") << 11.0 << false;
    QTest::newRow("material without sizes") << 1.0 << false;
    QTest::newRow("no such material") << 999999.0 << false;
}

void tst_TransferenciaRegras::materialEmGrade()
{
    QFETCH(double, material);
    QFETCH(bool, emGrade);
    QCOMPARE(TransferenciaRegras().materialEmGrade(material), emGrade);
}

void tst_TransferenciaRegras::materialDoItem_data()
{
    QTest::addColumn<double>("material");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("material") << 1.0 << QString();
    // Blocking is left to bloqueioDoMaterial, so 7 passes; direct application has its own refusal,
    // and a product or an unknown material gets the not-a-material one.
    QTest::newRow("blocked is not this rule's") << 7.0 << QString();
    QTest::newRow("direct application") << 9.0 << AplicacaoDireta;
    QTest::newRow("product") << 10.0 << NaoEMaterial;
    QTest::newRow("no such material") << 999999.0 << NaoEMaterial;
}

void tst_TransferenciaRegras::materialDoItem()
{
    QFETCH(double, material);
    QFETCH(QString, mensagem);
    comparaVeredito(TransferenciaRegras().materialDoItem(material), mensagem);
}

// --- Quantities ----------------------------------------------------------------------------------

void tst_TransferenciaRegras::quantidadeDigitada_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("mensagem");
    // Empty and blank text are accepted; a comma or a dot marks decimals and surrounding blanks
    // are ignored, while letters or a second separator make it not a number.
    QTest::newRow("nothing") << "" << QString();
    QTest::newRow("blanks") << "   " << QString();
    QTest::newRow("whole") << "3" << QString();
    QTest::newRow("decimal comma") << "2,5" << QString();
    QTest::newRow("decimal dot, blanks around") << " 7.5 " << QString();
    QTest::newRow("zero") << "0" << QString();
    QTest::newRow("letters") << "dez" << NaoNumero;
    QTest::newRow("two decimal commas") << "1,5,0" << NaoNumero;
    // A leading minus passes the number check and is then refused as negative, with a decimal
    // comma as well.
    QTest::newRow("negative") << "-3" << Negativa;
    QTest::newRow("negative with comma") << "-0,5" << Negativa;
}

void tst_TransferenciaRegras::quantidadeDigitada()
{
    QFETCH(QString, texto);
    QFETCH(QString, mensagem);
    comparaVeredito(TransferenciaRegras::quantidadeDigitada(texto), mensagem);
}

void tst_TransferenciaRegras::quantidadesDoTamanho_data()
{
    QTest::addColumn<double>("quantidade");
    QTest::addColumn<double>("etiqueta");
    QTest::addColumn<QString>("mensagem");
    // Each of the two quantities must be zero or more; zero is accepted for both.
    QTest::newRow("both given") << 3.0 << 2.0 << QString();
    QTest::newRow("both zero") << 0.0 << 0.0 << QString();
    QTest::newRow("negative quantity") << -1.0 << 0.0 << Negativa;
    QTest::newRow("negative label quantity") << 1.0 << -0.5 << Negativa;
}

void tst_TransferenciaRegras::quantidadesDoTamanho()
{
    QFETCH(double, quantidade);
    QFETCH(double, etiqueta);
    QFETCH(QString, mensagem);
    comparaVeredito(TransferenciaRegras::quantidadesDoTamanho(quantidade, etiqueta), mensagem);
}

void tst_TransferenciaRegras::conversaoRecusada_data()
{
    QTest::addColumn<QVariant>("convertida");
    QTest::addColumn<QVariant>("digitada");
    QTest::addColumn<bool>("recusada");
    // A null double and an invalid QVariant both count as nothing; refusal comes only when
    // something was typed and nothing converted, so 0 converted from 0 is accepted.
    const QVariant nulo(QMetaType::fromType<double>());
    QTest::newRow("converted") << QVariant(200.0) << QVariant(2.0) << false;
    QTest::newRow("converted to zero") << QVariant(0.0) << QVariant(0.0) << false;
    QTest::newRow("typed, not converted") << nulo << QVariant(2.0) << true;
    QTest::newRow("typed, no answer at all") << QVariant() << QVariant(2.0) << true;
    QTest::newRow("nothing typed, nothing converted") << nulo << nulo << false;
    QTest::newRow("nothing typed, no answer") << QVariant() << QVariant() << false;
}

void tst_TransferenciaRegras::conversaoRecusada()
{
    QFETCH(QVariant, convertida);
    QFETCH(QVariant, digitada);
    QFETCH(bool, recusada);
    QCOMPARE(TransferenciaRegras::conversaoRecusada(convertida, digitada), recusada);
}

void tst_TransferenciaRegras::converteQuantidade_data()
{
    QTest::addColumn<double>("material");
    QTest::addColumn<QVariant>("digitada");
    QTest::addColumn<QString>("unidade");
    QTest::addColumn<bool>("recusada");
    QTest::addColumn<double>("quantidade");
    // Through material 1's factors: 2.5 CX times 100 gives 250 and 3 CT times 12 gives 36; the own
    // unit keeps the typed number.
    QTest::newRow("boxes of 100") << 1.0 << QVariant(2.5) << "CX" << false << 250.0;
    QTest::newRow("cards of 12") << 1.0 << QVariant(3.0) << "CT" << false << 36.0;
    QTest::newRow("own unit") << 1.0 << QVariant(7.5) << "UN" << false << 7.5;
    // Material 4's own unit is SC and KG has factor 0.02, so 50 KG is 50 × 0.02 = 1 bag; material
    // 2's sales box of 12 turns 2 into 24.
    QTest::newRow("kilograms of a bag of cement") << 4.0 << QVariant(50.0) << "KG" << false << 1.0;
    QTest::newRow("sales box") << 2.0 << QVariant(2.0) << "CX" << false << 24.0;
    // A unit the material lacks, or no unit at all, is refused with the invalid unit message.
    QTest::newRow("a unit the material does not have") << 1.0 << QVariant(2.0) << "KG" << true << 0.0;
    QTest::newRow("no unit") << 1.0 << QVariant(2.0) << "" << true << 0.0;
    // A null typed quantity converts to 0, not to null.
    QTest::newRow("nothing typed counts as 0")
        << 1.0 << QVariant(QMetaType::fromType<double>()) << "CX" << false << 0.0;
}

void tst_TransferenciaRegras::converteQuantidade()
{
    QFETCH(double, material);
    QFETCH(QVariant, digitada);
    QFETCH(QString, unidade);
    QFETCH(bool, recusada);
    QFETCH(double, quantidade);
    const TransferenciaRegras::Conversao conversao =
        TransferenciaRegras().converteQuantidade(material, digitada, unidade);
    comparaVeredito(conversao.veredito, recusada ? UnidadeInvalida : QString());
    if (recusada)
        return;
    // An accepted conversion must carry a non-null quantity.
    QVERIFY(!conversao.quantidade.isNull());
    QCOMPARE(conversao.quantidade.toDouble(), quantidade);
}

void tst_TransferenciaRegras::valorizaItem_data()
{
    QTest::addColumn<double>("material");
    QTest::addColumn<double>("digitada");
    QTest::addColumn<QString>("unidade");
    QTest::addColumn<double>("empresa");
    QTest::addColumn<bool>("recusada");
    QTest::addColumn<double>("quantidade");
    QTest::newRow("boxes of 100, company 1") << 1.0 << 3.0 << "CX" << 1.0 << false << 300.0;
    // The company changes the cost, not the quantity: 2 CT of material 1 is 24 in company 2 as it
    // would be in company 1; 100 KG of cement is 100 × 0.02 = 2.
    QTest::newRow("cards of 12, company 2") << 1.0 << 2.0 << "CT" << 2.0 << false << 24.0;
    QTest::newRow("kilograms of cement") << 4.0 << 100.0 << "KG" << 1.0 << false << 2.0;
    QTest::newRow("a unit the material does not have") << 4.0 << 1.0 << "CX" << 1.0 << true << 0.0;
}

void tst_TransferenciaRegras::valorizaItem()
{
    QFETCH(double, material);
    QFETCH(double, digitada);
    QFETCH(QString, unidade);
    QFETCH(double, empresa);
    QFETCH(bool, recusada);
    QFETCH(double, quantidade);
    const QDateTime data =
        scalar(db(), "SELECT DATA FROM QORTA_MAT.TRANSFERENCIA WHERE ID_TRANSFERENCIA = 2").toDateTime();
    QVERIFY(data.isValid());
    const TransferenciaRegras::Valorizacao valor =
        TransferenciaRegras().valorizaItem(material, digitada, unidade, data, empresa);
    comparaVeredito(valor.veredito, recusada ? UnidadeInvalida : QString());
    if (recusada)
        return;
    QCOMPARE(valor.quantidade.toDouble(), quantidade);
    // The average cost of the material in that company on that date, as the host computes it.
    const QVariant custo = scalar(db(), "SELECT qorta_mat.custo_medio(:m, :d, :e) FROM DUAL",
                                  {{"m", material}, {"d", data}, {"e", empresa}});
    QVERIFY(!custo.isNull());
    QVERIFY(custo.toDouble() > 0);
    // The rule's cost must equal the host function's result for the same material, date and
    // company; that result must be present and positive, so a zero on both sides would not pass.
    QCOMPARE(valor.custoMedio.toDouble(), custo.toDouble());
}

// --- The output invoice --------------------------------------------------------------------------

void tst_TransferenciaRegras::grupoIcms_data()
{
    QTest::addColumn<int>("acrescentado");     // a material added to transfer 1 (0: none)
    QTest::addColumn<double>("consultado");    // the material of the item being generated
    QTest::addColumn<bool>("doMaterial");      // item generation refused
    QTest::addColumn<bool>("daTransferencia"); // invoice refused
    QTest::newRow("every material has its group") << 0 << 2.0 << false << false;
    QTest::newRow("the item's material has none") << 3 << 3.0 << true << true;
    QTest::newRow("another item's material has none") << 3 << 2.0 << false << true;
    QTest::newRow("no item chosen") << 3 << 0.0 << false << true;
    QTest::newRow("a material with its group added") << 4 << 4.0 << false << false;
}

void tst_TransferenciaRegras::grupoIcms()
{
    QFETCH(int, acrescentado);
    QFETCH(double, consultado);
    QFETCH(bool, doMaterial);
    QFETCH(bool, daTransferencia);
    // Transfer 1 with an item of material 2 alone, then the material added.
    exec(db(), "DELETE FROM QORTA_MAT.ITEM_TRANSFERENCIA WHERE ID_TRANSFERENCIA = 1");
    // Material 2 always goes in; the acrescentado material follows unless it is 0.
    for (int material : {2, acrescentado}) {
        if (material)
            exec(db(),
                 "INSERT INTO QORTA_MAT.ITEM_TRANSFERENCIA (ID_ITEM_TRANSFERENCIA, ID_TRANSFERENCIA, "
                 "CODIGO_MATERIAL, QUANTIDADE, CODIGO_UNIDADE_MEDIDA, QUANTIDADE_DIGITADA, "
                 "CODIGO_UNIDADE_DIGITADA) VALUES (QORTA_MAT.SQ_ITEM_TRANSFERENCIA.NEXTVAL, 1, :m, 1, 'UN', "
                 "1, "
                 "'UN')",
                 {{"m", material}});
    }
    const TransferenciaRegras regras;
    // The material rule judges only the consulted material: 2 passes even with 3 in the transfer,
    // and 0, no item chosen, passes too.
    comparaVeredito(regras.grupoIcmsDoMaterial(1, consultado),
                    doMaterial
                        ? QStringLiteral("O material selecionado para gerar o ítem da tranferência não "
                                         "possui \"Grupo de ICMS\" informado no cadastro. Verifique!")
                        : QString());
    // The transfer rule looks at every item, so material 3 anywhere in transfer 1 refuses the
    // invoice.
    comparaVeredito(regras.grupoIcmsDaTransferencia(1),
                    daTransferencia
                        ? QStringLiteral("Há materiais nessa transferência que não possuem \"Grupo "
                                         "de ICMS\" informado no cadastro, é necessário informá-lo.")
                        : QString());
}

void tst_TransferenciaRegras::dbLinkDaEmpresa_data()
{
    QTest::addColumn<double>("empresa");
    QTest::addColumn<QVariant>("gravado"); // written into company 2's DBLINK first (invalid: kept)
    QTest::addColumn<QString>("link");     // empty: refused
    // An invalid gravado skips the update and leaves company 2's seeded link in place.
    QTest::newRow("company 2's link") << 2.0 << QVariant() << "FILIAL2";
    QTest::newRow("blanks around it") << 2.0 << QVariant("  FILIAL2 ") << "FILIAL2";
    // Dots, dollar and hash signs are kept as part of a name.
    QTest::newRow("a qualified name") << 2.0 << QVariant("FILIAL2.QORTA.COM$1#") << "FILIAL2.QORTA.COM$1#";
    QTest::newRow("no link") << 1.0 << QVariant() << QString();
    QTest::newRow("no such company") << 99.0 << QVariant() << QString();
    QTest::newRow("blanks only") << 2.0 << QVariant("   ") << QString();
    // Blanks inside, commas or a quote make the stored value no name at all, refused as though no
    // link were set.
    QTest::newRow("more than a name") << 2.0 << QVariant("FILIAL2 X, QORTA.EMPRESA") << QString();
    QTest::newRow("a quote") << 2.0 << QVariant("FILIAL2'") << QString();
}

void tst_TransferenciaRegras::dbLinkDaEmpresa()
{
    QFETCH(double, empresa);
    QFETCH(QVariant, gravado);
    QFETCH(QString, link);
    if (gravado.isValid())
        exec(db(), "UPDATE QORTA_FIS.EMPRESA SET DBLINK = :l WHERE CODIGO_EMPRESA = 2", {{"l", gravado}});
    const TransferenciaRegras::DbLink lido = TransferenciaRegras().dbLinkDaEmpresa(empresa);
    // The refusal names the company without decimals: empresa 2.0 gives "empresa 2!".
    comparaVeredito(lido.veredito, link.isEmpty()
                                       ? QStringLiteral("DataBase Link não configurado para a empresa ") +
                                             QString::number(empresa) + QStringLiteral("!")
                                       : QString());
    QCOMPARE(lido.nome, link);
    // nomeDbLinkValido agrees with the lookup: it accepts each name the lookup returned and
    // rejects the empty one.
    QCOMPARE(TransferenciaRegras::nomeDbLinkValido(lido.nome), !link.isEmpty());
}

void tst_TransferenciaRegras::rulesRunOnTheDatabaseTheyWereGiven()
{
    // A database name nobody registered: the rule reaches no other session.
    const TransferenciaRegras outra(QStringLiteral("Outra_Base"));
    QString erro;
    try {
        // The call must throw db::DatabaseError whose text names the unregistered database,
        // showing the rule queries through the connection it was given.
        outra.bloqueioDoMaterial(7);
    } catch (const db::DatabaseError& e) {
        erro = QString::fromUtf8(e.what());
    }
    QVERIFY2(erro.contains(QLatin1String("Outra_Base")), qPrintable(erro));
    // The same rule on Data_Base reaches the demo data and refuses blocked material 7.
    comparaVeredito(TransferenciaRegras(QStringLiteral("Data_Base")).bloqueioDoMaterial(7), Bloqueado);
}

QTEST_MAIN(tst_TransferenciaRegras)
#include "tst_transferenciaregras.moc"
