// Opening a library at run time and resolving its functions, with errors that name what failed.
#include "platform/core/shared_library.h"

#include <dlfcn.h>

namespace Engine {

bool SharedLibrary::Open(const char* soname) {
  soname_ = soname;
  missing_.clear();
  openError_.clear();
  handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = dlerror();
    openError_ = why ? why : "unknown error";
  }
  return handle_ != nullptr;
}

void* SharedLibrary::Find(const char* name) {
  void* symbol = handle_ ? dlsym(handle_, name) : nullptr;
  if (!symbol && handle_) {
    if (!missing_.empty()) missing_ += ", ";
    missing_ += name;
  }
  return symbol;
}

std::string SharedLibrary::Error() const {
  if (soname_.empty()) return "no library was opened";
  if (!handle_) return soname_ + " cannot be loaded: " + openError_;
  if (!missing_.empty()) return soname_ + " has no " + missing_;
  return {};
}

}  // namespace Engine
