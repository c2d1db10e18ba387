#pragma once

// The lenient base64 reader for installer chunks. Pages cut an installer into chunks with
// whatever base64 writer they have, so white space and padding are taken as they come.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace shell {

// Any thread. The bytes of `text` in the standard base64 alphabet: tab, line feed, carriage
// return and space are skipped wherever they stand, the first "=" ends the text (whatever
// follows it), and bits left over at the end are dropped. Any other byte gives nullopt.
std::optional<std::vector<std::uint8_t>> decode_chunk(std::string_view text);

// The most bytes a text of `text_size` bytes decodes to: three for every four, plus three.
std::size_t max_decoded_size(std::size_t text_size);

// Any thread. The same decoding into `out`, which holds max_decoded_size(text.size()) bytes
// (all of which may be written): the number of bytes decoded, or nullopt for a byte outside
// the alphabet.
std::optional<std::size_t> decode_chunk_into(std::string_view text, std::uint8_t* out);

} // namespace shell
