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
    Guarded(QObject* sender, Handler handler) : sender_(sender), handler_(std::move(handler)) {}

    template <typename... Args>
    requires std::invocable<Handler&, Args&&...>
    void operator()(Args&&... args)
    {
        runGuarded(sender_.data(), [&] { std::invoke(handler_, std::forward<Args>(args)...); });
    }

private:
    QPointer<QObject> sender_;
    Handler handler_;
};

// A member function bound to its object, callable with as many arguments as the method takes.
template <typename Receiver, typename Method> class BoundMethod
{
public:
    BoundMethod(Receiver* receiver, Method method) : receiver_(receiver), method_(method) {}

    template <typename... Args>
    requires std::invocable<Method, Receiver*, Args&&...>
    void operator()(Args&&... args) { std::invoke(method_, receiver_, std::forward<Args>(args)...); }

private:
    Receiver* receiver_;
    Method method_;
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
    if constexpr (std::is_member_function_pointer_v<std::decay_t<Handler>>) {
        return QObject::connect(
            sender, signal, receiver,
            guard(sender, BoundMethod<Receiver, std::decay_t<Handler>>(receiver, handler)), type);
    } else {
        return QObject::connect(sender, signal, receiver, guard(sender, std::forward<Handler>(handler)),
                                type);
    }
}

} // namespace ui
