// What plughost check's worker tells the command that started it: one
// message a line on the worker's standard output, a tag and its fields
// separated by tabs, written as the work goes so that the command knows
// which call was running when a fault or the timeout ended the worker.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace plughost {

enum class Message : char {
  Finding = 'F',              // pass, where, finding
  RecordsDone = 'R',          // how many records the load was handed
  Members = 'N',              // how many members the plug-in has
  MemberBegins = 'M',         // index, where: the member's check begins
  Calling = 'C',              // pass, what: the call about to be made
  FailurePoint = 'P',         // that call made the host call failed for it
  WindowsFailurePoint = 'W',  // that call made the Windows call failed for it
  NotWatched = 'U',           // name: a Windows function the plug-in uses, not watched
  Slowest = 'S',              // seconds, what: the member's slowest call
  MemberDone = 'D',           // index: the member's check is done
  Done = 'E',                 // the worker is done
};

// Writes one message and flushes it; a tab or line end within a field
// becomes a blank.
void Send(Message message, const std::vector<std::string>& fields = {});

struct Received {
  Message message;
  std::vector<std::string> fields;  // at least as many as the message takes
};
// The message a line holds; nothing for any other line (plug-in code may
// write on standard output too).
std::optional<Received> ReadMessage(const std::string& line);

}  // namespace plughost
