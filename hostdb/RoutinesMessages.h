#pragma once

#include <QVariant>

namespace hostdb::erro {

// qorta.pkg_erro.mensagem_erro: the text the user reads for a server error text. The first
// "ORA-nnnnn" code found decides: a known code gives its Portuguese explanation, a business
// refusal (ORA-20000..20999) its own text without the code and without the error stack; any
// other text comes back unchanged, and null gives null.
QVariant mensagemErro(const QVariant& texto);

} // namespace hostdb::erro
