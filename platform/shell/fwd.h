#pragma once

// For the install headers: `void install(shell::Registry& r);` needs no more.
namespace pv::shell {
class Registry;
class RecordWindow;
class ListWindow;
struct RecordRequest;
} // namespace pv::shell
