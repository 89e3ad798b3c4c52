// A system library opened at run time (dlopen) rather than by the program's loader at start, with
// its functions resolved by name into a table of pointers.
#pragma once

#include <string>

namespace Engine {

// One library, opened once and kept for the rest of the process (never closed: the libraries
// opened this way start threads and register handlers that must outlive every caller).
class SharedLibrary {
 public:
  // Opens the library by its soname; false with Error() set ("libfoo.so.1 cannot be loaded: ...").
  bool Open(const char* soname);
  // Looks up one function and stores it in fn; a name the library lacks leaves fn null and is
  // added to Error() ("libfoo.so.1 has no foo_bar").
  template <class F>
  void Bind(F& fn, const char* name) {
    fn = reinterpret_cast<F>(Find(name));
  }
  // True when the library opened and every Bind found its function.
  bool Ok() const { return handle_ != nullptr && missing_.empty(); }
  // Empty when Ok(); otherwise one sentence naming the library and what went wrong.
  std::string Error() const;

 private:
  void* Find(const char* name);

  void* handle_ = nullptr;
  std::string soname_;
  std::string openError_;
  std::string missing_;  // the names not found, comma-separated
};

}  // namespace Engine
