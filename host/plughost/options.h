// plughost's option values, read whole: a value that is empty, has anything
// around it, or is not of the option's kind is refused with a line that
// names the option and the value.
#pragma once
#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>
#include <string>

namespace plughost {

// Each answers "" for a good value, else why it is not one.
// A decimal number, nan, inf or -inf.
std::string CheckNumber(const std::string& text);
// A whole decimal number from min to max.
std::string CheckInteger(const std::string& text, int64_t min, int64_t max);
// 0x and one to eight hex digits, or the digits alone: a 32-bit value.
std::string CheckColour(const std::string& text);
uint32_t ColourValue(const std::string& text);  // of a value CheckColour took
// The name of a host entry (exactly, as the resolver matches names).
std::string CheckEntryName(const std::string& text);
// Any value but the empty one (a path): the refusal says to give `what`.
std::function<std::string(const std::string&)> CheckNotEmpty(const std::string& what);

// Options of those kinds. A number option also takes what CheckNumber
// takes and, when positive is set, refuses a value that is not above 0.
CLI::Option* AddNumberOption(CLI::App* command, const std::string& name, double* value,
                             const std::string& help, bool positive = false);
CLI::Option* AddIntegerOption(CLI::App* command, const std::string& name, int32_t* value,
                              int64_t min, int64_t max, const std::string& help);
CLI::Option* AddColourOption(CLI::App* command, const std::string& name, std::string* value,
                             const std::string& help);
// One of the choices, spelt exactly.
CLI::Option* AddChoiceOption(CLI::App* command, const std::string& name, std::string* value,
                             const std::vector<std::string>& choices, const std::string& help);

}  // namespace plughost
