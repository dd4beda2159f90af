/*
 * Data-driven QtTest checks of the comma-text helpers: each test slot fetches, row by row, the
 * columns its _data companion sets up. write turns a list into comma text with commaText, read
 * parses text with fromCommaText, roundTrip requires that parsing what writing produced gives back
 * the same list, and ajustaDesc checks AjustaDesc on ordering lists.
 */
#include "framework/CommaText.h"

#include <QtTest>

class tst_CommaText : public QObject
{
    Q_OBJECT

private slots:
    void write_data();
    void write();
    void read_data();
    void read();
    void roundTrip_data();
    void roundTrip();
    void ajustaDesc_data();
    void ajustaDesc();
};

// An item is quoted when it holds a blank, comma, quote or tab, or is the only item and empty;
// quotes inside are doubled, so "X" in quotes becomes """X""" in the text.
void tst_CommaText::write_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("text");
    // An empty list gives empty text while a single empty item gives two quotes, so reading can
    // tell the two apart.
    QTest::newRow("empty list") << QStringList{} << "";
    QTest::newRow("single empty item") << QStringList{""} << "\"\"";
    QTest::newRow("plain names") << QStringList{"CODIGO", "DATA"} << "CODIGO,DATA";
    QTest::newRow("item with a blank") << QStringList{"CODIGO", "DATA desc"} << "CODIGO,\"DATA desc\"";
    QTest::newRow("item with a comma") << QStringList{"a,b"} << "\"a,b\"";
    QTest::newRow("item with quotes") << QStringList{"\"X\""} << "\"\"\"X\"\"\"";
    QTest::newRow("item with a tab") << QStringList{"a\tb"} << "\"a\tb\"";
    // An empty item among others stays bare, leaving just its commas.
    QTest::newRow("empty item among others") << QStringList{"a", "", "b"} << "a,,b";
    QTest::newRow("empty item last") << QStringList{"a", ""} << "a,";
    QTest::newRow("accents stay bare") << QStringList{"DESCRIÇÃO"} << "DESCRIÇÃO";
}

void tst_CommaText::write()
{
    QFETCH(QStringList, items);
    QFETCH(QString, text);
    QCOMPARE(commaText(items), text);
}

// Outside quotes, blanks and control characters end a bare item or are skipped, so bare DATA desc
// reads as two items.
void tst_CommaText::read_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("empty text") << "" << QStringList{};
    QTest::newRow("only blanks") << "  \t\r\n " << QStringList{};
    QTest::newRow("two quotes") << "\"\"" << QStringList{""};
    QTest::newRow("plain names") << "CODIGO,DATA" << QStringList{"CODIGO", "DATA"};
    QTest::newRow("quoted item") << "CODIGO,\"DATA desc\"" << QStringList{"CODIGO", "DATA desc"};
    QTest::newRow("title sort memory") << "\"DATA\"" << QStringList{"DATA"};
    QTest::newRow("doubled quote inside") << "\"a\"\"b\"" << QStringList{"a\"b"};
    QTest::newRow("blank ends a bare item") << "DATA desc" << QStringList{"DATA", "desc"};
    QTest::newRow("blanks around commas") << "  a ,  b  " << QStringList{"a", "b"};
    QTest::newRow("control characters skipped") << "\r\na,\tb" << QStringList{"a", "b"};
    QTest::newRow("empty item between commas") << "a,,b" << QStringList{"a", "", "b"};
    QTest::newRow("leading comma") << ",a" << QStringList{"", "a"};
    // A comma at the very end yields a trailing empty item, but a comma followed only by blanks
    // yields none.
    QTest::newRow("trailing comma") << "a," << QStringList{"a", ""};
    QTest::newRow("comma then blanks at the end") << "a, " << QStringList{"a"};
    QTest::newRow("lone comma") << "," << QStringList{"", ""};
    // Text right after a closing quote starts a new item, and an unterminated quote takes the rest
    // of the text as one item.
    QTest::newRow("text after a closing quote") << "\"ab\"cd,x" << QStringList{"ab", "cd", "x"};
    QTest::newRow("unterminated quote") << "a,\"b c" << QStringList{"a", "b c"};
}

void tst_CommaText::read()
{
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    QCOMPARE(fromCommaText(text), items);
}

// Leading or trailing blanks, quotes, commas, empty items and line breaks must all survive a write
// followed by a read, so writing has to quote every such item.
void tst_CommaText::roundTrip_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::newRow("ordering list") << QStringList{"CODIGO", "DATA desc", "NOME_ALMOXARIFADO"};
    QTest::newRow("blanks inside and around") << QStringList{" a", "b ", "c  d"};
    QTest::newRow("quotes") << QStringList{"\"", "a\"b", "\"\""};
    QTest::newRow("commas") << QStringList{",", "a,b,"};
    QTest::newRow("single empty") << QStringList{""};
    QTest::newRow("empty items") << QStringList{"", "a", "", ""};
    QTest::newRow("line breaks") << QStringList{"a\r\nb"};
}

void tst_CommaText::roundTrip()
{
    QFETCH(QStringList, items);
    QCOMPARE(fromCommaText(commaText(items)), items);
}

// Trailing desc words, in any letter case, are moved out of their quoted item and kept as typed. A
// quoted item becomes "DATA" desc, and repeated ones all move out. A desc at the start, or inside
// a name like DESCRICAO, stays where it is.
void tst_CommaText::ajustaDesc_data()
{
    QTest::addColumn<QString>("ordering");
    QTest::addColumn<QString>("adjusted");
    QTest::newRow("nothing to do") << "CODIGO,DATA"
                                   << "CODIGO,DATA";
    QTest::newRow("one descending") << "CODIGO,\"DATA desc\""
                                    << "CODIGO,\"DATA\" desc";
    QTest::newRow("two descending") << "\"A desc\",\"B desc\""
                                    << "\"A\" desc,\"B\" desc";
    QTest::newRow("word keeps its letters") << "\"DATA DESC\""
                                            << "\"DATA\" DESC";
    QTest::newRow("mixed case") << "\"DATA Desc\""
                                << "\"DATA\" Desc";
    QTest::newRow("repeated until none left") << "\"A desc desc\""
                                              << "\"A\" desc desc";
    QTest::newRow("descending not at the end") << "\"desc x\""
                                               << "\"desc x\"";
    QTest::newRow("name ending in desc") << "\"DESCRICAO desc\""
                                         << "\"DESCRICAO\" desc";
}

void tst_CommaText::ajustaDesc()
{
    QFETCH(QString, ordering);
    QFETCH(QString, adjusted);
    QCOMPARE(AjustaDesc(ordering), adjusted);
}

// The tests run without a GUI application. The .moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_GUILESS_MAIN(tst_CommaText)
#include "tst_commatext.moc"
