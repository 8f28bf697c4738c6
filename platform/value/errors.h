#pragma once

#include <QString>

#include <stdexcept>

namespace pv {

// A run-time error with its number (3022 a duplicate key, 3265 a name not found, ...), so callers
// can react to the number and show the error's own text.
class RuntimeError : public std::runtime_error {
public:
    RuntimeError(int number, const QString& text)
        : std::runtime_error(text.toStdString()), number_(number), text_(text) {}
    int number() const { return number_; }
    const QString& text() const { return text_; }

private:
    int number_;
    QString text_;
};

// Runtime error numbers used by the value functions.
namespace err {
inline constexpr int InvalidProcedureCall = 5;
inline constexpr int Overflow = 6;
inline constexpr int DivisionByZero = 11;
inline constexpr int TypeMismatch = 13;
inline constexpr int InvalidUseOfNull = 94;

// The runtime's own message for one of the numbers above, in the program's language.
QString text(int number);
// Throws RuntimeError(number, text(number)).
[[noreturn]] void raise(int number);
} // namespace err

} // namespace pv
