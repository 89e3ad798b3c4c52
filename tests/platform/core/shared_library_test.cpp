// Libraries opened at run time: functions found by name, and errors that name what is missing.
#include "platform/core/shared_library.h"

#include <gtest/gtest.h>

namespace {

using Engine::SharedLibrary;

// Opens libraries at run time and checks both outcomes, using the C math library and a name that
// does not exist. Open comes first, Bind then fills function pointers by symbol name, and Ok and
// Error report on all the binds together.
TEST(SharedLibrary, FoundFunctionsWorkAndEveryMissingOneIsNamedWithTheLibrary) {
  SharedLibrary m;
  ASSERT_TRUE(m.Open("libm.so.6")) << m.Error();
  double (*cosine)(double) = nullptr;
  m.Bind(cosine, "cos");
  ASSERT_TRUE(m.Ok()) << m.Error();
  EXPECT_TRUE(m.Error().empty());
  EXPECT_EQ(cosine(0.0), 1.0);

  // Starts out non-null, so the null check below proves that a failed Bind overwrites the pointer.
  void (*absent)() = reinterpret_cast<void (*)()>(&m);
  m.Bind(absent, "gunward_no_such_function");
  m.Bind(absent, "gunward_nor_this_one");
  EXPECT_EQ(absent, nullptr);
  EXPECT_FALSE(m.Ok());
  EXPECT_EQ(m.Error(), "libm.so.6 has no gunward_no_such_function, gunward_nor_this_one");
}

TEST(SharedLibrary, ALibraryThatCannotBeLoadedIsNamedAndBindsNothing) {
  SharedLibrary lib;
  EXPECT_FALSE(lib.Open("libgunward-absent.so.7"));
  int (*f)() = nullptr;
  lib.Bind(f, "anything");
  EXPECT_EQ(f, nullptr);
  EXPECT_FALSE(lib.Ok());
  // Searching backwards from position 0 can match only there, which makes this a prefix test.
  EXPECT_EQ(lib.Error().rfind("libgunward-absent.so.7 cannot be loaded: ", 0), 0u) << lib.Error();
  EXPECT_NE(lib.Error().find("libgunward-absent.so.7: cannot open shared object file"), std::string::npos)
      << lib.Error();
}

}  // namespace
