#pragma once

#include <QCoro/QCoroTask>
#include <exception>
#include <optional>
#include <tuple>

// Requests that do not depend on each other start together (a task runs as
// soon as it is made) and are awaited together here. Every task is awaited
// even when one fails, so none outlives the objects its caller owns; the
// first failure is then raised.
namespace detail {

template <typename T>
QCoro::Task<> settle(QCoro::Task<T> &task, std::optional<T> &out, std::exception_ptr &failure)
{
    try {
        out.emplace(co_await task);
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
}

} // namespace detail

template <typename... T> QCoro::Task<std::tuple<T...>> whenAll(QCoro::Task<T>... tasks)
{
    std::tuple<std::optional<T>...> results;
    std::exception_ptr failure;
    auto all = std::forward_as_tuple(tasks...);
    co_await [&]<std::size_t... I>(std::index_sequence<I...>) -> QCoro::Task<> {
        // One after the other: the tasks already run side by side.
        ((co_await detail::settle(std::get<I>(all), std::get<I>(results), failure)), ...);
    }(std::index_sequence_for<T...>{});
    if (failure) std::rethrow_exception(failure);
    co_return std::apply([](auto &...r) { return std::tuple<T...>(std::move(*r)...); }, results);
}
