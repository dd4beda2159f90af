#include "ReliabilityFixture.h"

#include "framework/C_FiltroGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "transfer/U_Transferencia_Material_Almoxarifado.h"
#include "transfer/U_Transferencia_Material_Almoxarifado_Detalhe.h"
#include "transfer/U_Transferencia_Material_Almoxarifado_Detalhe_Item.h"

#include <QClipboard>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <functional>
#include <map>

using namespace reliability;
using namespace testsupport;
using Lista = TF_Transferencia_Material_Almoxarifado;
using Editor = TF_Transferencia_Material_Almoxarifado_Detalhe;
using EditorItem = TF_Transferencia_Material_Almoxarifado_Detalhe_Item;

namespace {

// Bad input typed (or pasted) into every field a user types into, through the real widgets, each
// run on a fresh copy of the demo database. Every input must end in the screen's own message or
// a clear one of ours (or be taken as the value it is), the statements the driver receives must
// keep their shape (the typed text only ever travels as a bound value or inside a correctly
// quoted literal), and nothing may be stored but what the input means.

// --- statement shapes ----------------------------------------------------------------------

// The statement with every string literal cut out (kept as '?'), quoted identifiers kept.
QString semLiterais(const QString& sql)
{
    QString out;
    out.reserve(sql.size());
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c == u'\'') {
            qsizetype j = i + 1;
            while (j < sql.size()) {
                if (sql.at(j) == u'\'') {
                    if (j + 1 < sql.size() && sql.at(j + 1) == u'\'') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += QStringLiteral("'?'");
            i = j;
            continue;
        }
        if (c == u'"') {
            const qsizetype fim = sql.indexOf(u'"', i + 1);
            const qsizetype ate = fim < 0 ? sql.size() - 1 : fim;
            out += sql.mid(i, ate - i + 1);
            i = ate;
            continue;
        }
        out += c;
    }
    return out;
}

// The shape of a statement: literals cut out, numbers outside them as #, blanks collapsed. Two
// statements that differ only in the values they carry have the same shape.
QString forma(const QString& sql)
{
    static const QRegularExpression numero(QStringLiteral("\\b\\d+(\\.\\d+)?\\b"));
    return semLiterais(sql).replace(numero, QStringLiteral("#")).simplified();
}

// --- typing --------------------------------------------------------------------------------

// Types text as a user does: short plain ASCII key by key, anything longer or with other
// characters (accents, emoji) pasted from the clipboard.
void escreve(QWidget* alvo, const QString& texto)
{
    bool simples = texto.size() <= 40;
    for (const QChar c : texto)
        simples = simples && c.unicode() >= 0x20 && c.unicode() < 0x7f;
    if (simples) {
        QTest::keyClicks(alvo, texto);
    } else {
        QGuiApplication::clipboard()->setText(texto);
        QTest::keySequence(alvo, QKeySequence::Paste);
    }
}

void digita(QLineEdit* edit, const QString& texto, Qt::Key sai = Qt::Key_Tab)
{
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    escreve(edit, texto);
    if (sai != Qt::Key_unknown)
        QTest::keyClick(edit, sai);
}

// --- the fields ----------------------------------------------------------------------------

// What a run saw: what the user was told, what the driver received while the input was typed and
// saved, the database before and after, and a value read back (in the field's own terms).
struct Visto
{
    QStringList mensagens;
    QStringList enviados;
    Snapshot antes;
    Snapshot depois;
    QString lido;
    bool chegou = false;
};

struct Tela
{
    Run& run;
    User& user;
    Lista& lista;
    Visto& visto;
    bool terminado = false;

    void comeca()
    {
        visto.antes = run.snapshot();
        user.forget();
        hostdb::instruments::clearReceivedStatements();
        hostdb::instruments::setRecordStatements(true);
        visto.chegou = true;
    }
    // The first call counts: the field's work is done, closing the windows is not part of it.
    void termina()
    {
        if (terminado || !visto.chegou)
            return;
        terminado = true;
        hostdb::instruments::setRecordStatements(false);
        visto.enviados = hostdb::instruments::receivedStatements();
        visto.mensagens = user.told;
        visto.depois = run.snapshot();
    }
};

// The inputs, by kind of field, each with a fragment that must never reach a statement outside a
// literal (empty when the input has nothing that could).
struct Entrada
{
    QString nome;
    QString texto;
    QString marca;
};

enum class Tipo
{
    Texto,
    Numero,
    Data
};

// What an input must end in: the messages shown, in order, and what is read back afterwards.
struct Esperado
{
    QStringList mensagens;
    QString lido;
};

struct Campo
{
    QString nome;
    Tipo tipo = Tipo::Texto;
    bool grade = false;      // runs on the folder with size-grade purchasing on
    QStringList referencias; // inputs whose statement shapes every other input must keep to
    QStringList gravaveis;   // the tables the field's road may write
    std::function<void(Tela&, const QString&)> digita;
    std::function<Esperado(const Entrada&)> espera;
};

QString lidoDaBase(const Run& run, const QString& sql)
{
    Q_UNUSED(run);
    const QList<QVariantList> linhas =
        rows(QSqlDatabase::database(QString::fromLatin1(Run::Connection), false), sql);
    QStringList partes;
    for (const QVariantList& linha : linhas) {
        QStringList valores;
        for (const QVariant& v : linha)
            valores << (v.isNull() ? QStringLiteral("null") : v.toString());
        partes << valores.join(u'|');
    }
    return partes.join(u';');
}

// The list's filter: the field picked, the operator button pressed, the value typed into its
// input box, OK. Read back: the number of transfers the list shows.
Campo filtro(const QString& nome, const QString& coluna, QPushButton* TF_FiltroGlobal::*operador,
             const QStringList& referencias)
{
    return {nome,
            Tipo::Texto,
            false,
            referencias,
            {},
            [coluna, operador](Tela& t, const QString& texto) {
                t.user.onWindow = [&t, coluna, operador, texto](QDialog* dialog) {
                    auto* f = qobject_cast<TF_FiltroGlobal*>(dialog);
                    if (!f)
                        return;
                    const QList<QListWidgetItem*> itens =
                        f->ListFieldWhere->findItems(coluna, Qt::MatchExactly);
                    QVERIFY(!itens.isEmpty());
                    f->ListFieldWhere->setCurrentItem(itens.first());
                    t.comeca();
                    t.user.typedInInputBoxes = {texto};
                    (f->*operador)->click();
                    f->B_OK->click();
                };
                t.lista.B_Filtro->click();
                t.termina();
                t.visto.lido = QString::number(t.lista.Q_Transferencia->recordCount());
            },
            {}};
}

// A new transfer: origem, destino and data typed in that order, then "&Grava". Read back: the
// transfers stored from this editor.
Campo cabecalho(const QString& nome, int qual, const QStringList& referencias)
{
    return {
        nome,
        qual == 2 ? Tipo::Data : Tipo::Numero,
        false,
        referencias,
        {QStringLiteral("QORTA_MAT.TRANSFERENCIA")},
        [qual](Tela& t, const QString& texto) {
            t.user.onWindow = [&t, qual, texto](QDialog* dialog) {
                auto* e = qobject_cast<Editor*>(dialog);
                if (!e)
                    return;
                t.comeca();
                // The fields before it with good values, in their order; the field under test
                // last, the cursor left in it when "&Grava" is pressed.
                if (qual >= 1)
                    digita(e->DBEdit1, QStringLiteral("1"));
                if (qual == 2)
                    digita(e->DBEdit2, QStringLiteral("2"));
                QLineEdit* campo = qual == 0 ? e->DBEdit1 : qual == 1 ? e->DBEdit2 : e->DBDateEdit1;
                digita(campo, texto, Qt::Key_unknown);
                e->B_Grava->click();
                t.termina();
            };
            t.lista.B_Novo->click();
            t.termina();
            t.visto.lido = lidoDaBase(
                t.run,
                QStringLiteral(
                    "SELECT CODIGO_ALMOXARIFADO, CODIGO_ALMOXARIFADO_DESTINO, TO_CHAR(DATA, 'DD/MM/YYYY') "
                    "FROM QORTA_MAT.TRANSFERENCIA WHERE ID_TRANSFERENCIA >= 1000"));
        },
        {}};
}

// A new item of transfer 1 (warehouses 1 and 2 of company 1): material, quantity and unit typed
// in that order with Enter, then "&Grava". Read back: the items stored from this editor.
Campo item(const QString& nome, int qual, const QStringList& referencias)
{
    return {nome,
            qual == 2 ? Tipo::Texto : Tipo::Numero,
            false,
            referencias,
            {QStringLiteral("QORTA_MAT.ITEM_TRANSFERENCIA")},
            [qual](Tela& t, const QString& texto) {
                t.user.onWindow = [&t, qual, texto](QDialog* dialog) {
                    if (auto* e = qobject_cast<Editor*>(dialog)) {
                        e->b_adiciona->click();
                        return;
                    }
                    auto* i = qobject_cast<EditorItem*>(dialog);
                    if (!i)
                        return;
                    t.comeca();
                    if (qual != 0)
                        digita(i->DBEdit_Material, QStringLiteral("1"), Qt::Key_Return);
                    if (qual == 2)
                        digita(i->DBEdit_Quantidade, QStringLiteral("2"), Qt::Key_Return);
                    QLineEdit* campo = qual == 0   ? i->DBEdit_Material
                                       : qual == 1 ? i->DBEdit_Quantidade
                                                   : i->DBEdit_Unidade;
                    digita(campo, texto, Qt::Key_unknown);
                    i->B_Grava->click();
                    t.termina();
                };
                QVERIFY(t.lista.Q_Transferencia->locate(QStringLiteral("ID_TRANSFERENCIA"), 1));
                t.lista.B_Altera->click();
                t.termina();
                t.visto.lido = lidoDaBase(
                    t.run,
                    QStringLiteral(
                        "SELECT CODIGO_MATERIAL, QUANTIDADE_DIGITADA, CODIGO_UNIDADE_DIGITADA, QUANTIDADE "
                        "FROM QORTA_MAT.ITEM_TRANSFERENCIA WHERE ID_ITEM_TRANSFERENCIA >= 1000"));
            },
            {}};
}

// The label quantity of the first size (P) of the generated item of product 10 in transfer 1,
// typed into the size grid (F2, the text, Enter), the cursor moved to the next size, then "&Grava".
// Read back: the item's sizes.
Campo tamanho(const QStringList& referencias)
{
    return {
        QStringLiteral("size label quantity"),
        Tipo::Numero,
        true,
        referencias,
        {QStringLiteral("QORTA_MAT.ITEM_TRANSFERENCIA"),
         QStringLiteral("QORTA_MAT.ITEM_TRANSFERENCIA_GRADE")},
        [](Tela& t, const QString& texto) {
            t.user.onWindow = [&t, texto](QDialog* dialog) {
                if (auto* e = qobject_cast<Editor*>(dialog)) {
                    QVERIFY(e->Q_Item_Transferencia->locate(QStringLiteral("CODIGO_MATERIAL"), 10));
                    e->b_modifica->click();
                    return;
                }
                auto* i = qobject_cast<EditorItem*>(dialog);
                if (!i)
                    return;
                ui::DBGrid* grade = i->DBGrid_Tamanho;
                t.comeca();
                grade->setFocus(Qt::OtherFocusReason);
                grade->setCurrentIndex(grade->model()->index(0, 2));
                QTest::keyClick(grade, Qt::Key_F2);
                if (auto* celula = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
                    celula->selectAll();
                    QTest::keyClick(celula, Qt::Key_Delete);
                    escreve(celula, texto);
                    QTest::keyClick(celula, Qt::Key_Return);
                }
                QTest::keyClick(grade, Qt::Key_Down);
                i->B_Grava->click();
                t.termina();
            };
            QVERIFY(t.lista.Q_Transferencia->locate(QStringLiteral("ID_TRANSFERENCIA"), 1));
            t.lista.B_Altera->click();
            t.termina();
            t.visto.lido = lidoDaBase(
                t.run,
                QStringLiteral(
                    "SELECT G.QUANTIDADE_ETIQUETA, I.QUANTIDADE FROM QORTA_MAT.ITEM_TRANSFERENCIA_GRADE G, "
                    "QORTA_MAT.ITEM_TRANSFERENCIA I WHERE G.ID_ITEM_TRANSFERENCIA = I.ID_ITEM_TRANSFERENCIA "
                    "AND I.ID_ITEM_TRANSFERENCIA = 900 ORDER BY G.ID_ITEM_TRANSFERENCIA_GRADE"));
        },
        {}};
}

// A lookup's search word: typed into the search edit of the dialog the field's F3 opens, Enter
// searches. Read back: the rows the lookup lists, before it is cancelled.
Campo pesquisaMaterial(const QStringList& referencias)
{
    return {QStringLiteral("material lookup search word"),
            Tipo::Texto,
            false,
            referencias,
            {},
            [](Tela& t, const QString& texto) {
                t.user.onWindow = [&t, texto](QDialog* dialog) {
                    if (auto* e = qobject_cast<Editor*>(dialog)) {
                        e->b_adiciona->click();
                        return;
                    }
                    if (auto* i = qobject_cast<EditorItem*>(dialog)) {
                        i->DBEdit_Material->setFocus(Qt::OtherFocusReason);
                        QTest::keyClick(i->DBEdit_Material, Qt::Key_F3);
                        return;
                    }
                    auto* p = qobject_cast<TF_PesquisaGlobal2*>(dialog);
                    if (!p)
                        return;
                    t.comeca();
                    digita(p->Word_Search, texto, Qt::Key_Return);
                    t.visto.lido = QString::number(p->Query->isActive() ? p->Query->recordCount() : -1);
                    t.termina();
                    p->B_Cancela->click();
                };
                QVERIFY(t.lista.Q_Transferencia->locate(QStringLiteral("ID_TRANSFERENCIA"), 1));
                t.lista.B_Altera->click();
                t.termina();
            },
            {}};
}

Campo pesquisaAlmoxarifado(const QStringList& referencias)
{
    return {QStringLiteral("warehouse lookup search word"),
            Tipo::Texto,
            false,
            referencias,
            {},
            [](Tela& t, const QString& texto) {
                t.user.onWindow = [&t, texto](QDialog* dialog) {
                    if (auto* e = qobject_cast<Editor*>(dialog)) {
                        e->DBEdit1->setFocus(Qt::OtherFocusReason);
                        QTest::keyClick(e->DBEdit1, Qt::Key_F3);
                        return;
                    }
                    auto* p = qobject_cast<TF_PesquisaGlobal5Report*>(dialog);
                    if (!p)
                        return;
                    t.comeca();
                    digita(p->Word_Search, texto, Qt::Key_Return);
                    t.visto.lido = QString::number(p->Query->isActive() ? p->Query->recordCount() : -1);
                    t.termina();
                    if (p->isVisible())
                        p->B_Cancela->click();
                };
                t.lista.B_Novo->click();
                t.termina();
            },
            {}};
}

Campo com(Campo campo, std::function<Esperado(const Entrada&)> espera)
{
    campo.espera = std::move(espera);
    return campo;
}

// The refusal of a value its field cannot take, the value cut as the message cuts it, the field
// named by the caption the user reads beside it.
QString naoValido(const QString& texto, const QString& campo)
{
    const QString mostrado = texto.size() > 40 ? texto.left(40) + QStringLiteral("…") : texto;
    return QStringLiteral("'%1' não é um valor válido para o campo '%2'").arg(mostrado, campo);
}

QString naoPertence(const QString& material)
{
    return QStringLiteral(
               "ATENÇÃO: O almoxarifado de Origem (1) não pertence a empresa 1, ou não pertence ao "
               "material %1! Verifique o cadastro de Materiais! ")
        .arg(material);
}

// Inputs that are not numbers at all, for a numeric field.
bool semNumero(const Entrada& e)
{
    static const QStringList nomes{QStringLiteral("or 1=1"), QStringLiteral("delete"),
                                   QStringLiteral("letters"), QStringLiteral("10000 digits")};
    return nomes.contains(e.nome);
}

const QString AlmoxarifadoNaoCadastrado =
    QStringLiteral("Almoxarifado não cadastrado no Sistema ou não esta ativo!");
const QString DestinoNaoCadastrado =
    QStringLiteral("Almoxarifado de destino não informado ou não cadastrado.");
const QString QuantidadeInvalida = QStringLiteral(
    "Quantidade inválida! Informe somente números, com vírgula ou ponto antes das casas decimais.");
const QString QuantidadeNegativa = QStringLiteral("Quantidade inválida! A quantidade não pode ser negativa.");
// A number beyond its column's NUMBER(p,s), refused by the database (ORA-01438).
const QString MaiorQueOCampo = QStringLiteral("Valor numérico maior que o permitido para o campo.");

const QList<Campo>& campos()
{
    static const QList<Campo> lista = {
        com(filtro(QStringLiteral("list filter, name equal to"), QStringLiteral("NOME_ALMOXARIFADO"),
                   &TF_FiltroGlobal::B_Igual, {QStringLiteral("Almoxarifado Central")}),
            [](const Entrada& e) {
                return Esperado{{}, e.texto.isEmpty() ? "21" : "0"};
            }),
        com(filtro(QStringLiteral("list filter, name containing"), QStringLiteral("NOME_ALMOXARIFADO"),
                   &TF_FiltroGlobal::B_Contendo, {QStringLiteral("Central")}),
            [](const Entrada& e) {
                return Esperado{{}, e.texto.isEmpty() ? "21" : "0"};
            }),
        com(
            [] {
                Campo c = filtro(QStringLiteral("list filter, code equal to"),
                                 QStringLiteral("ID_TRANSFERENCIA"), &TF_FiltroGlobal::B_Igual,
                                 {QStringLiteral("2"), QStringLiteral("-2"), QStringLiteral("x")});
                c.tipo = Tipo::Numero;
                return c;
            }(),
            [](const Entrada& e) {
                if (e.texto.isEmpty())
                    return Esperado{{}, "21"};
                if (semNumero(e) && e.nome != QLatin1String("10000 digits"))
                    return Esperado{{QStringLiteral("Valor numérico inválido!")}, "21"};
                return Esperado{{}, "0"};
            }),
        com(
            [] {
                Campo c =
                    filtro(QStringLiteral("list filter, date equal to"), QStringLiteral("DATA"),
                           &TF_FiltroGlobal::B_Igual, {QStringLiteral("28/06/2024"), QStringLiteral("x")});
                c.tipo = Tipo::Data;
                return c;
            }(),
            [](const Entrada& e) {
                if (e.texto.isEmpty())
                    return Esperado{{}, "21"};
                return Esperado{{QStringLiteral("Data Inválida!\n\rEstilo válido : DD/MM/AAAA")}, "21"};
            }),
        com(pesquisaMaterial({QStringLiteral("Cimento")}),
            [](const Entrada& e) {
                // "A_B" finds the two materials whose names have an A, any one letter and a B.
                return Esperado{{},
                                e.texto.isEmpty()                       ? "15"
                                : e.nome == QLatin1String("underscore") ? "2"
                                                                        : "0"};
            }),
        com(pesquisaAlmoxarifado({QStringLiteral("Central"), QStringLiteral("Manutenção")}),
            [](const Entrada& e) {
                return Esperado{{}, e.texto.isEmpty() ? "7" : "0"};
            }),
        com(cabecalho(QStringLiteral("origin warehouse code"), 0,
                      {QStringLiteral("1"), QStringLiteral("999"), QStringLiteral("x")}),
            [](const Entrada& e) {
                if (semNumero(e))
                    return Esperado{{naoValido(e.texto, QStringLiteral("Almoxarifado"))}, ""};
                return Esperado{{AlmoxarifadoNaoCadastrado}, ""};
            }),
        com(cabecalho(QStringLiteral("destination warehouse code"), 1,
                      {QStringLiteral("2"), QStringLiteral("999"), QStringLiteral("x")}),
            [](const Entrada& e) {
                // An unknown destination passes its check and is refused by the database on saving.
                if (semNumero(e))
                    return Esperado{{naoValido(e.texto, QStringLiteral("Destino"))}, ""};
                return Esperado{{DestinoNaoCadastrado}, ""};
            }),
        com(cabecalho(QStringLiteral("transfer date"), 2,
                      {QStringLiteral("28/06/2024"), QStringLiteral("31/02/2024")}),
            [](const Entrada& e) {
                // The date edit takes digits only: letters leave it empty, and a date is required.
                if (e.nome == QLatin1String("letters") || e.texto.isEmpty())
                    return Esperado{{QStringLiteral("Campo obrigatório não informado: DATA.")}, ""};
                const QString digitado = e.nome == QLatin1String("or 1=1") ? QStringLiteral("11//") : e.texto;
                return Esperado{{QStringLiteral("'%1' não é uma data válida.").arg(digitado)}, ""};
            }),
        com(item(QStringLiteral("item material code"), 0,
                 {QStringLiteral("1"), QStringLiteral("999"), QStringLiteral("x")}),
            [](const Entrada& e) {
                if (semNumero(e))
                    return Esperado{{naoValido(e.texto, QStringLiteral("Material"))}, ""};
                // The number as the message writes it: an empty code is material 0.
                static const QHash<QString, QString> escrito{
                    {QStringLiteral("comma"), QStringLiteral("1.5")},
                    {QStringLiteral("dot"), QStringLiteral("1.5")},
                    {QStringLiteral("negative"), QStringLiteral("-3")},
                    {QStringLiteral("huge"), QStringLiteral("1e+20")},
                    {QStringLiteral("empty"), QStringLiteral("0")}};
                return Esperado{{naoPertence(escrito.value(e.nome))}, ""};
            }),
        com(item(QStringLiteral("item quantity"), 1,
                 {QStringLiteral("3"), QStringLiteral("x"), QStringLiteral("12345678901")}),
            [](const Entrada& e) {
                if (semNumero(e))
                    return Esperado{{QuantidadeInvalida}, ""};
                if (e.nome == QLatin1String("negative"))
                    return Esperado{{QuantidadeNegativa}, ""};
                if (e.nome == QLatin1String("huge"))
                    return Esperado{{MaiorQueOCampo}, ""};
                // Nothing typed is valued as 0, as the valuation reads the typed quantity as a number.
                if (e.texto.isEmpty())
                    return Esperado{{}, "1|null|UN|0"};
                return Esperado{{}, "1|1.5|UN|1.5"};
            }),
        com(item(QStringLiteral("item unit"), 2, {QStringLiteral("CX"), QStringLiteral("XX")}),
            [](const Entrada&) {
                // No unit converts the typed 2 no more than a wrong one: the screen refuses both.
                return Esperado{{QStringLiteral("Unidade medida inválida para o material informado !")}, ""};
            }),
        com(tamanho({QStringLiteral("4"), QStringLiteral("x")}),
            [](const Entrada& e) {
                // The label quantities as stored, P and M, each with the item's total; a refused
                // label leaves them as they were. A stored label leaves the total as it was and is
                // stored before the item's save, which refuses the product each time it is saved
                // (after the row, then by "&Grava").
                const QString antes = QStringLiteral("0|3;0|3");
                const QString naoMaterial = QStringLiteral("Operação não permitida! O Material informado não "
                                                           "é do tipo Material. Por favor verifique!");
                // Text that is no number never reaches the row, which is posted as it was.
                if (semNumero(e))
                    return Esperado{
                        {naoValido(e.texto, QStringLiteral("Qtd. Etiqueta")), naoMaterial, naoMaterial},
                        antes};
                if (e.nome == QLatin1String("negative"))
                    return Esperado{{QuantidadeNegativa, QuantidadeNegativa}, antes};
                // The refused row stays in edit: "&Grava" posts it again and is refused again.
                if (e.nome == QLatin1String("huge"))
                    return Esperado{{MaiorQueOCampo, MaiorQueOCampo}, antes};
                if (e.texto.isEmpty())
                    return Esperado{{naoMaterial, naoMaterial}, antes};
                return Esperado{{naoMaterial, naoMaterial}, QStringLiteral("1.5|3;0|3")};
            }),
    };
    return lista;
}

QList<Entrada> textos()
{
    return {
        {QStringLiteral("single quote"), QStringLiteral("O'Brien"), QStringLiteral("Brien")},
        {QStringLiteral("double quote"), QStringLiteral("Parafuso 1/4\" x 2\""),
         QStringLiteral("Parafuso 1/4")},
        {QStringLiteral("percent"), QStringLiteral("100%"), QString()},
        {QStringLiteral("underscore"), QStringLiteral("A_B"), QString()},
        {QStringLiteral("or 1=1"), QStringLiteral("' OR 1=1 --"), QStringLiteral("OR 1=1")},
        {QStringLiteral("delete"), QStringLiteral("'); DELETE FROM qorta_mat.transferencia --"),
         QStringLiteral("DELETE FROM qorta_mat.transferencia")},
        {QStringLiteral("10000 characters"), QString(10000, u'W'), QStringLiteral("WWWWWWWWWW")},
        {QStringLiteral("accents"), QStringLiteral("Ação São João ÇÃÕ"), QStringLiteral("João")},
        {QStringLiteral("emoji"), QStringLiteral("📦 caixa 🚚"), QStringLiteral("🚚")},
        {QStringLiteral("empty"), QString(), QString()},
    };
}

QList<Entrada> numeros()
{
    return {
        {QStringLiteral("or 1=1"), QStringLiteral("1 OR 1=1 --"), QStringLiteral("OR 1=1")},
        {QStringLiteral("delete"), QStringLiteral("1); DELETE FROM qorta_mat.transferencia --"),
         QStringLiteral("DELETE FROM qorta_mat.transferencia")},
        {QStringLiteral("letters"), QStringLiteral("dez"), QStringLiteral("dez")},
        {QStringLiteral("comma"), QStringLiteral("1,5"), QString()},
        {QStringLiteral("dot"), QStringLiteral("1.5"), QString()},
        {QStringLiteral("negative"), QStringLiteral("-3"), QString()},
        {QStringLiteral("huge"), QStringLiteral("99999999999999999999"), QString()},
        {QStringLiteral("10000 digits"), QString(10000, u'9'), QString()},
        {QStringLiteral("empty"), QString(), QString()},
    };
}

QList<Entrada> datas()
{
    return {
        {QStringLiteral("31 February"), QStringLiteral("31/02/2024"), QString()},
        {QStringLiteral("29 February of a common year"), QStringLiteral("29/02/2023"), QString()},
        {QStringLiteral("day and month 0"), QStringLiteral("00/00/0000"), QString()},
        {QStringLiteral("month 13"), QStringLiteral("15/13/2024"), QString()},
        {QStringLiteral("or 1=1"), QStringLiteral("' OR 1=1 --"), QStringLiteral("OR 1=1")},
        {QStringLiteral("letters"), QStringLiteral("ontem"), QStringLiteral("ontem")},
        {QStringLiteral("empty"), QString(), QString()},
    };
}

} // namespace

class tst_BadInput final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    // The instrument first: what it calls the same shape, and what it does not.
    void shapeOfAStatement_data();
    void shapeOfAStatement();
    void input_data();
    void input();

private:
    Visto joga(const Campo& campo, const QString& texto);
    const QSet<QString>& formas(const Campo& campo);

    std::unique_ptr<PreparedFolder> m_normal;
    std::unique_ptr<PreparedFolder> m_grade;
    std::map<QString, QSet<QString>> m_formas;
    // Inputs tried and held, by field.
    std::map<int, std::pair<int, int>> m_table;
};

void tst_BadInput::initTestCase()
{
    m_normal = std::make_unique<PreparedFolder>();
    m_grade = std::make_unique<PreparedFolder>(&prepareSizeGridItem);
}

void tst_BadInput::cleanupTestCase()
{
    qInfo("%-32s %7s %s", "field", "inputs", "all held");
    int tried = 0, held = 0;
    for (const auto& [campo, contagem] : m_table) {
        qInfo("%-32s %7d %s", qPrintable(campos().at(campo).nome), contagem.first,
              contagem.first == contagem.second
                  ? "yes"
                  : qPrintable(QStringLiteral("no (%1 held)").arg(contagem.second)));
        tried += contagem.first;
        held += contagem.second;
    }
    qInfo("%-32s %7d %s", "total", tried,
          held == tried ? "yes" : qPrintable(QStringLiteral("no (%1 held)").arg(held)));
}

Visto tst_BadInput::joga(const Campo& campo, const QString& texto)
{
    Visto visto;
    Run run((campo.grade ? m_grade : m_normal)->folder());
    User user;
    user.answer(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::Prompter::Button::No);
    Lista lista;
    lista.show();
    Tela tela{run, user, lista, visto};
    user.arm();
    campo.digita(tela, texto);
    hostdb::instruments::setRecordStatements(false);
    return visto;
}

const QSet<QString>& tst_BadInput::formas(const Campo& campo)
{
    auto it = m_formas.find(campo.nome);
    if (it != m_formas.end())
        return it->second;
    QSet<QString> conhecidas;
    // Typing nothing is an input like the others.
    for (const QString& referencia : campo.referencias + QStringList{QString()}) {
        for (const QString& sql : joga(campo, referencia).enviados)
            conhecidas.insert(forma(sql));
    }
    return m_formas.emplace(campo.nome, conhecidas).first->second;
}

void tst_BadInput::shapeOfAStatement_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("other literal") << "WHERE \"Nome\" = 'abc'"
                                   << "WHERE \"Nome\" = 'O''Brien'" << true;
    QTest::newRow("quote not doubled") << "WHERE \"Nome\" = 'abc'"
                                       << "WHERE \"Nome\" = 'O'Brien'" << false;
    QTest::newRow("other number") << "WHERE ID = 2"
                                  << "WHERE ID = 1.5" << true;
    QTest::newRow("number with a condition") << "WHERE ID = 2"
                                             << "WHERE ID = 1 OR 1=1 --" << false;
    QTest::newRow("literal closed early") << "WHERE N LIKE '%abc%'"
                                          << "WHERE N LIKE '%' OR 1=1 --%'" << false;
    QTest::newRow("bound value") << "WHERE ID = :ID"
                                 << "WHERE ID = :ID" << true;
}

void tst_BadInput::shapeOfAStatement()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(forma(a) == forma(b), same);
}

void tst_BadInput::input_data()
{
    QTest::addColumn<int>("campo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("marca");
    QTest::addColumn<QStringList>("mensagens");
    QTest::addColumn<QString>("lido");
    const QList<Campo>& lista = campos();
    for (int c = 0; c < lista.size(); ++c) {
        const Campo& campo = lista[c];
        const QList<Entrada> entradas = campo.tipo == Tipo::Numero ? numeros()
                                        : campo.tipo == Tipo::Data ? datas()
                                                                   : textos();
        for (const Entrada& e : entradas) {
            const Esperado esperado = campo.espera(e);
            QTest::newRow(qPrintable(campo.nome + QStringLiteral(": ") + e.nome))
                << c << e.texto << e.marca << esperado.mensagens << esperado.lido;
        }
    }
}

void tst_BadInput::input()
{
    QFETCH(int, campo);
    QFETCH(QString, texto);
    QFETCH(QString, marca);
    QFETCH(QStringList, mensagens);
    QFETCH(QString, lido);
    const Campo& c = campos().at(campo);
    const QSet<QString>& conhecidas = formas(c);
    const Visto visto = joga(c, texto);
    ++m_table[campo].first;
    QVERIFY2(visto.chegou, "the field was not reached");
    for (const QString& sql : visto.enviados) {
        QVERIFY2(conhecidas.contains(forma(sql)),
                 qPrintable(QStringLiteral("a statement of a new shape: ") + sql.left(400)));
        if (!marca.isEmpty())
            QVERIFY2(!semLiterais(sql).contains(marca, Qt::CaseInsensitive),
                     qPrintable(QStringLiteral("typed text outside a literal: ") + sql.left(400)));
    }
    for (const QString& tabela : differingTables(visto.antes, visto.depois))
        QVERIFY2(c.gravaveis.contains(tabela), qPrintable(QStringLiteral("written: ") + tabela));
    QCOMPARE(visto.lido, lido);
    QVERIFY2(visto.mensagens == mensagens, qPrintable(QStringLiteral("shown: %1; expected: %2")
                                                          .arg(visto.mensagens.join(QStringLiteral(" | ")),
                                                               mensagens.join(QStringLiteral(" | ")))));
    ++m_table[campo].second;
}

QTEST_MAIN(tst_BadInput)
#include "tst_bad_input.moc"
