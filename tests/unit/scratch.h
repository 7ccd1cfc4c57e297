// A scratch directory for the files one test process writes, and a writer that makes the
// directories a relative name needs.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>

inline std::string scratchdir()
{
  static std::string dir;
  if (dir.empty()) {
    char templ[] = "/tmp/quarn-unit-XXXXXX";
    const char *d = mkdtemp(templ);
    dir = d ? d : "/tmp";
  }
  return dir;
}

inline std::string putfile(const std::string &name, const std::string &text)
{
  std::string path = scratchdir() + "/" + name;
  for (size_t i = scratchdir().size() + 1; (i = path.find('/', i)) != std::string::npos; i++)
    mkdir(path.substr(0, i).c_str(), 0700);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}
