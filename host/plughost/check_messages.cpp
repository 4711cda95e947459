/*
 * Turns messages into tab-separated lines and back: Send keeps separators out of the fields, and
 * ReadMessage accepts a line only if its tag and field count fit the table.
 */
#include "host/plughost/check_messages.h"

#include <cstdio>
#include <sstream>

namespace plughost {
namespace {

struct Form {
  Message message;
  size_t fields;
};
// Fields are counted without the tag. A tag missing here can be sent, but ReadMessage would drop
// it.
const Form kForms[] = {
    {Message::Finding, 3},      {Message::RecordsDone, 1},         {Message::Members, 1},
    {Message::MemberBegins, 2}, {Message::Calling, 2},             {Message::FailurePoint, 0},
    {Message::WindowsFailurePoint, 0}, {Message::NotWatched, 1},
    {Message::Slowest, 2},   {Message::MemberDone, 1},
    {Message::Done, 0},
};

}  // namespace

void Send(Message message, const std::vector<std::string>& fields) {
  std::string line(1, static_cast<char>(message));
  for (const std::string& f : fields) {
    line += '\t';
    for (char c : f) line += c == '\t' || c == '\n' || c == '\r' ? ' ' : c;
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
  // Without the flush a line could sit in the stdio buffer and be lost when the process dies.
  std::fflush(stdout);
}

std::optional<Received> ReadMessage(const std::string& line) {
  std::vector<std::string> f;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, '\t')) f.push_back(field);
  if (f.empty() || f[0].size() != 1) return std::nullopt;
  for (const Form& form : kForms) {
    // Extra fields are accepted and kept; "S" with one field is no message, as it takes two.
    if (f[0][0] != static_cast<char>(form.message) || f.size() < form.fields + 1) continue;
    return Received{form.message, std::vector<std::string>(f.begin() + 1, f.end())};
  }
  return std::nullopt;
}

}  // namespace plughost
