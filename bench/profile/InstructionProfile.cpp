// instruction_profile: counts the instructions one function of a program executes per call, by single-stepping it.
//
// Usage: instruction_profile [--skip N] [--calls N] [--out FILE] SYMBOL -- PROGRAM [ARGUMENTS...]
//
// Virtual machines often give no hardware counters, and timings on them swing by a third from one minute to the
// next, so a change to the lane kernel is hard to judge by its time alone. The number of instructions a call
// executes does not swing: this tool runs PROGRAM (a benchmark filtered to one case, single-threaded) under ptrace,
// lets the first N calls of the function whose demangled name contains SYMBOL run at full speed (default 100, so
// that the call sees the steady state), then single-steps the next calls (default 3) to their return and prints
// each one's count. With --out it writes how often each instruction of the function ran, one "address count" line
// each (addresses as nm prints them); `addr2line -i -e PROGRAM` turns them into source lines, with the inlined
// helpers that produced them. Stepping runs about a million instructions a second.
//
// x86-64 Linux only. The program must not call the function from a second thread.
#include <sys/ptrace.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{

struct Function
{
  uint64_t address = 0; // as nm prints it: from the start of the file's first mapping for a position-independent one
  uint64_t size = 0;
  std::string name;
};

struct Options
{
  int skip = 100;
  int calls = 3;
  std::string out;
  std::string symbol;
  std::vector<char*> program; // PROGRAM and its arguments, null-terminated
};

[[noreturn]] void Fail(const std::string& message)
{
  std::fprintf(stderr, "instruction_profile: %s\n", message.c_str());
  std::exit(1);
}

// The one defined function whose demangled name contains symbol, from nm's listing with sizes.
Function FindFunction(const std::string& program, const std::string& symbol)
{
  const std::string command = "nm -C -S --defined-only '" + program + "' 2>/dev/null";
  FILE* nm = popen(command.c_str(), "r");
  if (!nm) Fail("cannot run nm");
  std::vector<Function> found;
  char line[8192];
  while (std::fgets(line, sizeof line, nm))
  {
    char* end = nullptr;
    const uint64_t address = std::strtoull(line, &end, 16);
    const uint64_t size = std::strtoull(end, &end, 16);
    if (std::strlen(end) < 4 || (end[1] != 't' && end[1] != 'T')) continue;
    std::string name = end + 3;
    if (!name.empty() && name.back() == '\n') name.pop_back();
    if (name.find(symbol) != std::string::npos && size > 0) found.push_back({address, size, name});
  }
  pclose(nm);
  if (found.empty()) Fail("no function of " + program + " has \"" + symbol + "\" in its name");
  if (found.size() > 1)
  {
    for (const Function& f : found) std::fprintf(stderr, "  %s\n", f.name.c_str());
    Fail("\"" + symbol + "\" names more than one function (above); give more of the name");
  }
  return found.front();
}

// Where the program's file is mapped first in the process: the base its nm addresses count from.
uint64_t LoadBase(pid_t pid, const std::string& program)
{
  char real[4096];
  if (!realpath(program.c_str(), real)) Fail("cannot resolve " + program);
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.size() > std::strlen(real) && line.compare(line.size() - std::strlen(real), std::string::npos, real) == 0)
      return std::strtoull(line.c_str(), nullptr, 16);
  Fail("the program's mapping was not found");
}

Options ParseOptions(int argc, char** argv)
{
  Options o;
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
  {
    const std::string arg = argv[i];
    const bool valued = arg == "--skip" || arg == "--calls" || arg == "--out";
    if (valued && i + 1 >= argc) Fail(arg + " needs a value");
    if (arg == "--skip")
      o.skip = std::atoi(argv[++i]);
    else if (arg == "--calls")
      o.calls = std::atoi(argv[++i]);
    else if (arg == "--out")
      o.out = argv[++i];
    else if (o.symbol.empty())
      o.symbol = arg;
    else
      Fail("unexpected " + arg);
  }
  if (o.symbol.empty() || i + 1 >= argc || o.skip < 0 || o.calls < 1)
    Fail("usage: instruction_profile [--skip N] [--calls N] [--out FILE] SYMBOL -- PROGRAM [ARGUMENTS...]");
  o.program.assign(argv + i + 1, argv + argc);
  o.program.push_back(nullptr);
  return o;
}

} // namespace

int main(int argc, char** argv)
{
  const Options o = ParseOptions(argc, argv);
  const Function f = FindFunction(o.program[0], o.symbol);

  const pid_t pid = fork();
  if (pid < 0) Fail("cannot start the program");
  if (pid == 0)
  {
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    execv(o.program[0], o.program.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0); // stopped at the exec
  if (!WIFSTOPPED(status)) Fail("the program did not start");
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_EXITKILL));

  const uint64_t entry = LoadBase(pid, o.program[0]) + f.address;
  errno = 0;
  const long word = ptrace(PTRACE_PEEKTEXT, pid, reinterpret_cast<void*>(entry), nullptr);
  if (errno != 0) Fail("cannot read the function's first instruction");
  const auto arm = [&](bool on)
  {
    const long patched = on ? (word & ~0xffL) | 0xcc : word; // int3 over the first byte
    ptrace(PTRACE_POKETEXT, pid, reinterpret_cast<void*>(entry), reinterpret_cast<void*>(patched));
  };
  const auto step = [&]
  {
    ptrace(PTRACE_SINGLESTEP, pid, nullptr, nullptr);
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) || WIFSIGNALED(status)) Fail("the program ended inside the function");
  };

  std::map<uint64_t, long> counts;
  arm(true);
  long passOn = 0; // a signal of the program's own, delivered as it goes on
  for (int call = 0; call < o.skip + o.calls;)
  {
    ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(passOn));
    passOn = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) || WIFSIGNALED(status))
      Fail("the program ended after " + std::to_string(call) + " calls of the function");
    user_regs_struct regs{};
    ptrace(PTRACE_GETREGS, pid, nullptr, &regs);
    if (WSTOPSIG(status) != SIGTRAP || regs.rip != entry + 1)
    {
      // Not the breakpoint: the stop's signal goes on to the program, and the next stop is looked at like this one.
      passOn = WSTOPSIG(status);
      continue;
    }
    // Back to the first instruction, restored, for this call; armed again once the call is past it.
    regs.rip = entry;
    ptrace(PTRACE_SETREGS, pid, nullptr, &regs);
    arm(false);
    const uint64_t entryStack = regs.rsp;
    if (call < o.skip)
      step();
    else
    {
      long executed = 0;
      for (;;)
      {
        if (regs.rip >= entry && regs.rip < entry + f.size) ++counts[regs.rip - entry + f.address];
        step();
        ++executed;
        ptrace(PTRACE_GETREGS, pid, nullptr, &regs);
        if (regs.rsp > entryStack) break; // returned
      }
      std::printf("call %d: %ld instructions\n", call - o.skip + 1, executed);
    }
    arm(true);
    ++call;
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);

  if (!o.out.empty())
  {
    std::ofstream out(o.out);
    for (const auto& [address, count] : counts) out << std::hex << address << ' ' << std::dec << count << '\n';
    if (!out) Fail("cannot write " + o.out);
  }
  return 0;
}
