#pragma once
// Every widget the game looks up in each layout, with the kind it casts it to, as the
// screens' descriptions name them. (Until the game's screens keep these names as constants
// of their own, this table is the list to check the generated files against.)
#include <string>
#include <vector>

namespace mb::content::test {

enum class Kind { Button, Image, Digits, Bar };

struct ExpectedWidget {
  std::string name;
  Kind kind;
  int tag = -1;  // -1: the game sets no tag or the layout's does not matter
};

struct ExpectedLayout {
  std::string file;
  std::vector<ExpectedWidget> widgets;
};

const std::vector<ExpectedLayout>& expectedLayouts();

}  // namespace mb::content::test
