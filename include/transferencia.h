/*
 * Transferência Material Almoxarifado: the plug-in's binary interface.
 *
 * The host is a Qt 6 Widgets application. It loads libtransferencia.so (QLibrary or dlopen),
 * resolves the three functions below and calls them on its user-interface thread, in this order:
 *
 *   1. write the session rows ("*BDE*" + parameter name) into qorta.qorta_session;
 *   2. DBSync(nullptr, connectionName, nullptr);
 *   3. executa_transferencia(nullptr, modal)  -- as often as the user opens the function;
 *   4. LibExit();  then unload the library. No entry point may be called after LibExit.
 *
 * The library never creates a QApplication: it uses the host's. The host must have created
 * its QApplication before loading the library.
 *
 * The database connection is handed over by name: `connection` is the name of an open
 * QSqlDatabase connection of the host (QSqlDatabase::database(name)), as a NUL-terminated
 * UTF-8 string. The library attaches to that very connection, so the host and the library
 * share one database session: its transaction, current company and enabled roles.
 *
 * A failure inside DBSync, or while executa_transferencia creates the screen or reads the
 * server's clock, reaches the host as a C++ exception derived from std::exception (what() in
 * UTF-8). Failures inside the library's windows are shown by the library itself.
 */
#ifndef QORTA_TRANSFERENCIA_H
#define QORTA_TRANSFERENCIA_H

#ifdef __cplusplus
extern "C" {
#else
#include <stdbool.h>
#endif

#if defined(_WIN32)
#define QORTA_EXPORT __declspec(dllexport)
#else
#define QORTA_EXPORT __attribute__((visibility("default")))
#endif

/* application: ignored (kept for the host's calling convention; pass NULL).
 * connection:  name of the host's open Qt SQL connection.
 * reserved:    ignored (pass NULL). */
QORTA_EXPORT void DBSync(void* application, const char* connection, void* reserved);

/* reserved: ignored (pass NULL). modal: true shows the list modally after the server-clock
 * check and returns when it closes; false shows it and returns at once. */
QORTA_EXPORT void executa_transferencia(void* reserved, bool modal);

/* Frees the library-wide objects. Call once, after the last screen has closed. */
QORTA_EXPORT void LibExit(void);

typedef void (*DBSyncFunction)(void*, const char*, void*);
typedef void (*ExecutaTransferenciaFunction)(void*, bool);
typedef void (*LibExitFunction)(void);

#ifdef __cplusplus
}
#endif

#endif
