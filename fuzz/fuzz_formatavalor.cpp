// The literal rules of the filter dialog's FormataValor, reached through a filter dialog that is
// prepared but never shown, on a fresh embedded host database: a text becomes exactly one string
// literal, a date one TO_DATE of a valid date, a number a numeric literal, and anything refused is
// refused with the dialog's own message; other column types take the value as typed.

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "framework/C_FiltroGlobal.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/Query.h"
#include "platform/ui/Abort.h"
#include "platform/ui/ScriptedPrompter.h"
#include "support/LibrarySession.h"

#include <QApplication>
#include <QDate>
#include <QListWidget>
#include <QRegularExpression>

#include <cmath>
#include <memory>
#include <optional>
#include <sqlite3.h>

using fuzz::require;

namespace {

// One column of each kind the host database reports: number, text, picture, date, long text.
const QString Statement =
    QStringLiteral("SELECT E.CODIGO_EMPRESA, E.RAZAO_SOCIAL, E.LOGOTIPO, I.DATA, I.DESCRICAO_ERRO "
                   "FROM QORTA_FIS.EMPRESA E, QORTA_FIS.INCONSISTENCIA_CONTABILIZACAO I WHERE 1 = 0");
// The exact prompt texts of a refusal, one for dates and one for numbers, chosen by the column's
// type.
const QString InvalidDate = QStringLiteral("Data Inválida!\n\rEstilo válido : DD/MM/AAAA");
const QString InvalidNumber = QStringLiteral("Valor numérico inválido!");

// Built once in LLVMFuzzerInitialize; members are built in declaration order, so the QApplication
// and library session exist before the query and the dialog.
struct Fixture
{
    Fixture(int& argc, char** argv) : app(argc, argv)
    {
        query.setDatabaseName(QStringLiteral("Data_Base"));
        query.setText(Statement);
        query.open();
        filtro.SQL_MAINTABLE = query.text();
        ui::ScriptedPrompter quiet;
        filtro.Filtro(&query, true); // fills the field lists without showing the dialog
        for (int i = 0; i < query.fieldCount(); ++i)
            columns.append({query.field(i)->fieldName(), query.field(i)->dataType()});
        // A separate in-memory SQLite connection, used only by evaluate to judge the literals
        // FormataValor writes.
        sqlite3_open(":memory:", &sqlite);
    }
    ~Fixture() { sqlite3_close(sqlite); }

    QApplication app;
    testsupport::LibrarySession session;
    db::Query query;
    TF_FiltroGlobal filtro;
    QList<std::pair<QString, db::FieldType>> columns;
    sqlite3* sqlite = nullptr;
};

// Held in a pointer so it is built after QT_QPA_PLATFORM is set, and torn down by the atexit
// handler.
std::unique_ptr<Fixture> fixture;

// The first column of "SELECT <expressions>" with ?1 bound to value, as text; nullopt when
// SQLite does not take the text as one statement.
std::optional<QString> evaluate(const QString& expressions, const QString& value = {})
{
    const QByteArray sql = (QStringLiteral("SELECT ") + expressions).toUtf8();
    const QByteArray bound = value.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(fixture->sqlite, sql.constData(), int(sql.size()), &stmt, &tail) != SQLITE_OK)
        return std::nullopt;
    std::optional<QString> result;
    sqlite3_bind_text(stmt, 1, bound.constData(), int(bound.size()), SQLITE_TRANSIENT);
    // Text left after the first statement means the literal closed early and more SQL followed, so
    // the result stays nullopt; a statement that yields no row does too.
    if (QByteArray(tail).trimmed().isEmpty() && sqlite3_step(stmt) == SQLITE_ROW)
        result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return result;
}

// Trims only characters at or below U+0020, control characters included: "\x01 12\n" becomes "12".
QString trimmedBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].unicode() <= u' ')
        ++first;
    while (last > first && text[last - 1].unicode() <= u' ')
        --last;
    return text.mid(first, last - first);
}

void checkText(const QString& value, const QString& literal)
{
    require(literal.startsWith(u'\'') && literal.endsWith(u'\''), "a text is written as a string literal");
    if (value.contains(QChar(0)))
        return; // SQL text ends at a NUL
    // The comparison yields "1" only when the literal parses as one string equal to the bound
    // value; a stray quote breaks parsing or leaves a tail and gives nullopt.
    require(evaluate(literal + QStringLiteral(" = ?1"), value) == QStringLiteral("1"),
            "the string literal stands for exactly the typed text");
}

void checkDate(const QString& value, const QString& literal)
{
    static const QRegularExpression shape(
        QStringLiteral("^TO_DATE\\('([0-9]{2})/([0-9]{2})/([0-9]{4})', 'DD-MM-YYYY'\\)$"));
    const QRegularExpressionMatch written = shape.match(literal);
    require(written.hasMatch(), "a date is written as TO_DATE('dd/mm/yyyy', 'DD-MM-YYYY')");
    // Captures 1, 2 and 3 are day, month and year, so QDate, which takes year, month, day, gets
    // them reversed.
    const QDate date(written.captured(3).toInt(), written.captured(2).toInt(), written.captured(1).toInt());
    require(date.isValid(), "the date written is a valid date");
    // The typed parts are compared as integers, so a typed "5" and a written "05" count as the
    // same day or month.
    const QStringList typed = trimmedBlanks(value).split(u'/');
    require(typed.size() == 3 && typed[0].toInt() == date.day() && typed[1].toInt() == date.month() &&
                typed[2].toInt() == date.year(),
            "the date written is the date typed");
}

void checkNumber(const QString& value, const QString& literal)
{
    // typeof shows whether SQLite reads the literal as a number; a quoted or malformed literal
    // gives "text" or nullopt.
    const std::optional<QString> kind = evaluate(QStringLiteral("typeof(") + literal + u')');
    require(kind == QStringLiteral("integer") || kind == QStringLiteral("real"),
            "a number is written as a numeric literal");
    bool typedOk = false;
    const double typed = QString(trimmedBlanks(value)).replace(u',', u'.').toDouble(&typedOk);
    bool writtenOk = false;
    const double written = evaluate(QStringLiteral("CAST(") + literal + QStringLiteral(" AS REAL)"))
                               .value_or(QString())
                               .toDouble(&writtenOk);
    // The relative tolerance of 1e-12 allows for rounding in the written digits; a typed zero
    // needs a written zero exactly.
    require(typedOk && writtenOk && std::fabs(written - typed) <= std::fabs(typed) * 1e-12,
            "the number written is the number typed");
}

// Values that must never be refused: the plain forms of a date and of a number.
bool plainDate(const QString& value)
{
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})$"));
    const QRegularExpressionMatch m = form.match(trimmedBlanks(value));
    return m.hasMatch() &&
           QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()).isValid();
}

bool plainNumber(const QString& value)
{
    // An optional sign, then digits with at most one point or comma, including "5." and ",5"; no
    // exponent and no thousands separators.
    static const QRegularExpression form(QStringLiteral("^[+-]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)$"));
    return form.match(trimmedBlanks(value)).hasMatch();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The offscreen platform lets the widgets be built without a display; a platform already set
    // in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    fixture = std::make_unique<Fixture>(*argc, *argv);
    // At exit the fixture's destructor closes SQLite, then its members go in reverse order, the
    // dialog and query before the QApplication.
    std::atexit([] { fixture.reset(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzInput input(data, size);
    // The first byte picks the column, and with it the type whose rules are checked; an empty
    // input gives 0 and so the first column.
    const auto& [name, type] = fixture->columns.at(input.pick(int(fixture->columns.size())));
    const QString value = input.text();
    QListWidget* fields = fixture->filtro.ListFieldWhere;
    // FormataValor gets only the value, so the column is chosen in the dialog's field list; a name
    // not found gives no current item and fails the next check.
    fields->setCurrentItem(fields->findItems(name, Qt::MatchExactly).value(0));
    require(fields->currentItem() && fields->currentItem()->isSelected(), "the column is listed");

    // A fresh prompter for each input, so texts and calls hold only the prompts of this one
    // FormataValor call.
    ui::ScriptedPrompter prompter;
    std::optional<QString> literal;
    // A refusal comes out as ui::Abort and leaves literal empty.
    try {
        literal = fixture->filtro.FormataValor(value);
    } catch (const ui::Abort&) {
    }

    const bool text = type == db::FieldType::String || type == db::FieldType::Memo;
    const bool date = type == db::FieldType::DateTime;
    const bool number = db::isNumericType(type);
    if (!literal) {
        require(date || number, "only dates and numbers are refused");
        require(prompter.texts() == QStringList{date ? InvalidDate : InvalidNumber},
                "a refusal shows its message");
        require(!(date ? plainDate(value) : plainNumber(value)), "a plain date or number is never refused");
        return 0;
    }
    require(prompter.calls().isEmpty(), "an accepted value shows nothing");
    if (text)
        checkText(value, *literal);
    else if (date)
        checkDate(value, *literal);
    else if (number)
        checkNumber(value, *literal);
    else
        require(*literal == value, "other column types take the value as typed");
    return 0;
}
