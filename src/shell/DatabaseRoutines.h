#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>

namespace db {
class Query;
}

// Small database tasks every screen uses. Each routine that reaches the database runs one
// statement on a temporary query on "Data_Base", in the session shared with the host, and
// commits nothing.

// The server's date and time.
QDateTime DataHoraServidor();
// The next value of a sequence (name may carry a schema prefix and surrounding blanks).
// Any failure becomes "Sequence <name> não existe!".
double ProximoSequencial(const QString& sequencia);
// The session's current company (a 32-bit integer; 0 when the session has none).
QVariant EmpresaAtual();
// The company's legal name with a..z upper-cased, or "<Todas>" for a code <= 0.
QString NomeEmpresa(double codigoEmpresa);
// The current company's logo; a null image when there is none or it cannot be read.
QImage LogotipoEmpresa();
// The session's database user.
QString UsuarioBanco();
// A column of the first row of QORTA.CONFIG_QORTA; null when the table has no row.
QVariant ValorConfiguracao(const QString& coluna);
// The first column of the first row of "SELECT expressao FROM tabela WHERE chave = :1
// [AND (condicaoExtra)]"; null when there is no row.
QVariant BuscaValor(const QString& tabela, const QString& expressao, const QString& chave,
                    const QString& condicaoExtra, const QVariant& valorChave);
// Whether the query's current record holds unsaved changes.
bool RegistroAlterado(const db::Query* query);
// The IN-list protocol through QORTA.CLAUSULA_IN.
void LimpaClausulaIn(int chave);
// Numbers (16/32-bit integers, floats, unsigned bytes) go to NUMERO, date-times to DATA, texts to
// CARACTER; any other value raises "Tipo de dado inválido!" before anything is executed.
void InsereClausulaIn(int chave, const QVariant& valor);
// Every occurrence of busca replaced, left to right, without overlapping or searching the
// replacement again; an empty busca returns the text unchanged.
QString SubstituiTexto(const QString& texto, const QString& busca, const QString& troca);
// SubstituiTexto on every line of the query's statement (which closes the query).
void SubstituiTextoSQL(db::Query& query, const QString& busca, const QString& troca);
