// Shared by the tests that run the project's command-line tools: run one
// and collect what it printed, and read its key=value report lines.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

struct ToolRun {
  int status;                      // exit status, -1 when it did not exit
  std::vector<std::string> lines;  // standard output
  std::string errors;              // standard error
};

// The data set the build wrote, or DW_DATA_DIR.
inline std::string build_data() {
  const char* data_env = std::getenv("DW_DATA_DIR");
  return data_env ? data_env : std::string(DW_BINARY_DIR) + "/data";
}

// Runs a shell command whose standard error goes to err_file.
inline ToolRun tool_run(const std::string& cmd, const std::string& err_file) {
  ToolRun run{};
  FILE* p = popen((cmd + " 2>'" + err_file + "'").c_str(), "r");
  if (!p) return {-1, {}, "popen failed"};
  char line[2048];
  while (std::fgets(line, sizeof line, p)) {
    std::string s = line;
    if (!s.empty() && s.back() == '\n') s.pop_back();
    run.lines.push_back(s);
  }
  int raw = pclose(p);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream f(err_file);
  std::stringstream e;
  e << f.rdbuf();
  run.errors = e.str();
  return run;
}

// The key=value pairs of a report line.
inline std::map<std::string, std::string> fields(const std::string& line) {
  std::map<std::string, std::string> out;
  std::istringstream in(line);
  std::string pair;
  while (in >> pair) {
    size_t eq = pair.find('=');
    if (eq != std::string::npos) out[pair.substr(0, eq)] = pair.substr(eq + 1);
  }
  return out;
}
