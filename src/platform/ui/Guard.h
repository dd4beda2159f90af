#pragma once

#include <QObject>
#include <QPointer>

#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

namespace ui {

// Runs work inside the guard that every event handler runs in: ui::Abort ends it silently, any
// other exception (also one that is not a std::exception) goes to the application-wide
// ExceptionHandler, and nothing escapes. Returns true when work finished without an exception.
// Use it in event overrides (keyPressEvent, closeEvent, ...), where connect() does not apply.
bool runGuarded(QObject* sender, const std::function<void()>& work) noexcept;

// A callable that runs handler through runGuarded, with sender as the exception's sender. It
// takes as many of the signal's arguments as the handler accepts, like a Qt slot.
template <typename Handler> class Guarded
{
public:
    Guarded(QObject* sender, Handler handler) : m_sender(sender), m_handler(std::move(handler)) {}

    template <typename... Args>
    requires std::invocable<Handler&, Args&&...>
    void operator()(Args&&... args)
    {
        runGuarded(m_sender.data(), [&] { std::invoke(m_handler, std::forward<Args>(args)...); });
    }

private:
    QPointer<QObject> m_sender;
    Handler m_handler;
};

// A handler bound to the form (or other object) it belongs to. It runs only while that object is
// still whole: when a form is destroyed, ~QWidget deletes its child widgets and models after the
// form's own destructor has run, and a signal they emit then (a model reset, a focus change) must
// not reach a handler of the half-destroyed form. dynamic_cast tells, because during ~QWidget the
// object's dynamic type is no longer Receiver. A member function is called on the receiver itself.
template <typename Receiver, typename Handler> class ReceiverHandler
{
public:
    ReceiverHandler(Receiver* receiver, Handler handler) : m_object(receiver), m_handler(std::move(handler))
    {
    }

    template <typename... Args>
    requires(std::is_member_function_pointer_v<Handler> ? std::invocable<Handler&, Receiver*, Args&&...>
                                                        : std::invocable<Handler&, Args&&...>) void
    operator()(Args&&... args)
    {
        Receiver* receiver = dynamic_cast<Receiver*>(m_object);
        if (!receiver)
            return;
        if constexpr (std::is_member_function_pointer_v<Handler>)
            std::invoke(m_handler, receiver, std::forward<Args>(args)...);
        else
            std::invoke(m_handler, std::forward<Args>(args)...);
    }

private:
    QObject* m_object;
    Handler m_handler;
};

template <typename Handler> Guarded<std::decay_t<Handler>> guard(QObject* sender, Handler&& handler)
{
    return Guarded<std::decay_t<Handler>>(sender, std::forward<Handler>(handler));
}

// The one way event handlers are connected: like QObject::connect with a context object, the
// handler being either a member function of receiver or any callable, run through the guard.
//
//     ui::connect(B_Novo, &QAbstractButton::clicked, this, &TF_DetailGrid2::B_NovoClick);
//     ui::connect(edit, &QLineEdit::textEdited, this, [this] { ... });
template <typename Sender, typename Signal, typename Receiver, typename Handler>
requires std::derived_from<Sender, QObject> && std::derived_from<Receiver, QObject> QMetaObject::Connection
connect(Sender* sender, Signal signal, Receiver* receiver, Handler&& handler,
        Qt::ConnectionType type = Qt::AutoConnection)
{
    return QObject::connect(sender, signal, receiver,
                            guard(sender, ReceiverHandler<Receiver, std::decay_t<Handler>>(
                                              receiver, std::forward<Handler>(handler))),
                            type);
}

} // namespace ui
