#pragma once
// Which characters of a window's text are lost on the way into the program: both window
// toolkits hold their texts as UTF-16 and give them to the program as GBK, where a
// character that GBK cannot hold becomes "?".

#include <string>
#include <string_view>

namespace signmaker::platform {

// The characters of `text` that GBK cannot hold, as code points in the order they
// stand: a surrogate pair is one character, a lone surrogate one as well. Empty when
// every character has a GBK form. Any thread.
std::u32string CharactersGbkLacks(std::u16string_view text);

}  // namespace signmaker::platform
