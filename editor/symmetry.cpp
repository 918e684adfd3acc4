#include "symmetry.h"

#include <span>
#include <unordered_map>
#include <utility>

#include "half_blocks.h"

namespace {

// Glyph pairs, each the mirror image of the other, in code page 852: the
// arrows and triangles of codes 16-31, brackets and slashes, the box-drawing
// corners and tees, the half blocks. Code page 852 has no left and right half
// blocks: its codes 221 and 222 are the letters Ţ and Ů.
constexpr std::pair<std::uint8_t, std::uint8_t> LEFT_RIGHT_PAIRS[] = {
    {16, 17},   {26, 27},   {'<', '>'}, {'(', ')'}, {'[', ']'}, {'{', '}'}, {'/', '\\'}, {174, 175},
    {180, 195}, {185, 204}, {187, 201}, {188, 200}, {191, 218}, {192, 217},
};
constexpr std::pair<std::uint8_t, std::uint8_t> TOP_BOTTOM_PAIRS[] = {
    {24, 25},   {30, 31},   {'/', '\\'}, {220, 223}, {191, 217}, {218, 192},
    {194, 193}, {187, 188}, {201, 200},  {203, 202},
};

// A cell whose look is its two halves' colours alone.
bool of_half_blocks(const ArtCell& cell) {
  return cell.code == UPPER_HALF_BLOCK || cell.code == LOWER_HALF_BLOCK || cell.code == FULL_BLOCK ||
         blank_glyph(cell.code);
}

struct Image {
  bool left_right, top_bottom;
};

}  // namespace

std::uint16_t mirrored_code(std::uint16_t code, Mirror mirror) {
  const std::uint8_t shown = code & 0xFF;
  using Pairs = std::span<const std::pair<std::uint8_t, std::uint8_t>>;
  for (auto [one, other] : mirror == Mirror::LEFT_RIGHT ? Pairs(LEFT_RIGHT_PAIRS) : Pairs(TOP_BOTTOM_PAIRS)) {
    if (shown == one) return static_cast<std::uint16_t>((code & 0xFF00) | other);
    if (shown == other) return static_cast<std::uint16_t>((code & 0xFF00) | one);
  }
  return code;
}

Edit mirrored_edit(const ArtPiece& piece, const Edit& edit, Symmetry symmetry, bool pixels) {
  if (symmetry == Symmetry::NONE || edit.cells.empty()) return edit;
  Edit result = edit;
  std::unordered_map<long, std::size_t> written;  // a place's index in the piece: its cell in result
  auto index = [&](ArtPlace place) { return static_cast<long>(place.row) * piece.columns + place.column; };
  for (std::size_t i = 0; i < result.cells.size(); ++i) written[index(result.cells[i].place)] = i;
  std::vector<Image> images{{true, false}};
  if (symmetry == Symmetry::FOUR_WAYS) images.insert(images.end(), {{false, true}, {true, true}});
  for (const CellChange& change : edit.cells) {
    if (change.place.column >= piece.columns || change.place.row >= piece.rows) continue;
    for (Image image : images) {
      const ArtPlace place{image.left_right ? piece.columns - 1 - change.place.column : change.place.column,
                           image.top_bottom ? piece.rows - 1 - change.place.row : change.place.row};
      auto [at, fresh] = written.try_emplace(index(place), result.cells.size());
      const ArtCell& before = piece.at(change.place.column, change.place.row);
      if (pixels && of_half_blocks(change.cell) && of_half_blocks(before)) {
        // The halves this change paints, painted on the mirrored cell as it stands.
        if (fresh) result.cells.push_back({place, piece.at(place.column, place.row)});
        ArtCell& target = result.cells[at->second].cell;
        const HalfColours was = half_colours(before), now = half_colours(change.cell);
        if (now.upper != was.upper) target = with_half_painted(target, !image.top_bottom, now.upper, piece.ice_colours);
        if (now.lower != was.lower) target = with_half_painted(target, image.top_bottom, now.lower, piece.ice_colours);
        continue;
      }
      if (!fresh) continue;
      ArtCell cell = change.cell;
      if (image.left_right) cell.code = mirrored_code(cell.code, Mirror::LEFT_RIGHT);
      if (image.top_bottom) cell.code = mirrored_code(cell.code, Mirror::TOP_BOTTOM);
      result.cells.push_back({place, cell});
    }
  }
  return changing_only(piece, std::move(result));
}
