#pragma once

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <functional>

class QWidget;
class QObject;

// The library's lifecycle: load-time set-up, the three entry points and unloading. It owns the
// library-wide objects through its application object, which destroys whatever LibExit left
// (the multi-select lookup, non-modal screens) when the library is unloaded.
class Library final
{
public:
    // What the composition root plugs in: the lookup dialogs created first at load, the error
    // dialog, and the transfer list screen that executa_transferencia opens.
    struct Parts
    {
        std::function<void(QObject* owner)> createLookups; // F_PesquisaGlobal .. 5Report, in order
        std::function<void()> freeLookups;                 // F_PesquisaGlobal, 2, 5 (not 5Report)
        std::function<QWidget*(QObject* owner)> createTransferList;
    };

    static void load(const Parts& parts);
    static void unload();
    static bool isLoaded();

    static void DBSync(const QString& connectionName);
    static void executa_transferencia(bool modal);
    static void LibExit();

    // The application object that owns the library-wide objects.
    static QObject* application();
    // Widgets owned by the application object are deleted when the library is unloaded.
    static void adopt(QWidget* widget);
    // The hidden top-level window DBSync makes sure of; nullptr before the first DBSync.
    static QWidget* hiddenWindow();
    // The most recently created transfer list screen.
    static QWidget* transferList();

    // The workstation clock of the server-clock check; tests replace it.
    static void setLocalClock(std::function<QDateTime()> clock);
};
