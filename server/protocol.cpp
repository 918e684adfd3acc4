/*
 * Turns JSON frames into typed messages and back, for both ends of the link. Reading runs through
 * read_frame, which limits the length, parses, finds the type and hands the data to the reader for
 * that side; what both sides send alike is left to read_shared. Each field is taken through
 * Fields, which checks it and throws a Refusal, and read_frame turns that into a ProtocolError, so
 * no half-read message gets out. Writing starts at write_message and checks nothing. Cell
 * positions are checked against the RoomBounds the caller gives, so these have to be those of the
 * document as it is now.
 */
#include "protocol.h"

#include <nlohmann/json.hpp>

#include "code_pages.h"
#include "cp852.h"

using json = nlohmann::json;

namespace {

// The SAUCE sizes count bytes in code page 437, one to a character, and not the UTF-8 bytes on the
// wire.
constexpr std::size_t SAUCE_TITLE_BYTES = 35;
constexpr std::size_t SAUCE_NAME_BYTES = 20;
constexpr std::size_t SAUCE_COMMENT_BYTES = 64;
constexpr std::size_t SAUCE_COMMENT_LINES = 255;
constexpr std::size_t MAX_USERS = 100000;
constexpr std::uint64_t MAX_SEQ = std::uint64_t{1} << 53;  // what a JavaScript number holds exactly

// Why a frame is refused; caught once, at the top of the reader.
struct Refusal {
  std::string what;
};

// Being noreturn, it lets callers use a value straight after the check. It may be called only
// beneath read_frame's try block, where Refusal is caught.
[[noreturn]] void refuse(std::string what) { throw Refusal{std::move(what)}; }

// One object's fields, each taken checked: present, of its type, in range.
class Fields {
 public:
  // Keeps a reference to the object, not a copy, so the JSON has to outlive this. The name is only
  // for the error texts.
  Fields(const json& object, std::string name) : object_(object), name_(std::move(name)) {
    if (!object_.is_object()) refuse(name_ + " is not an object");
  }

  // A field that is null counts as missing, so a required one is refused and an optional one takes
  // its default.
  bool has(const char* field) const { return object_.contains(field) && !object_.at(field).is_null(); }

  const json& value(const char* field) const {
    if (!has(field)) refuse(name_ + " has no " + field);
    return object_.at(field);
  }

  long integer(const char* field, long least, long most) const { return whole(value(field), field, least, most); }

  std::uint64_t seq(const char* field) const {
    const json& v = value(field);
    // A negative number or one with a fraction, even 5.0, is not stored as unsigned and is refused
    // here.
    if (!v.is_number_unsigned() || v.get<std::uint64_t>() > MAX_SEQ) refuse(name_ + "'s " + field + " is no seq");
    return v.get<std::uint64_t>();
  }

  std::string text(const char* field, std::size_t most_bytes) const { return string_of(value(field), field, most_bytes); }

  std::string text_or_empty(const char* field, std::size_t most_bytes) const {
    return has(field) ? text(field, most_bytes) : std::string();
  }

  bool flag(const char* field) const {
    const json& v = value(field);
    // Takes true and false, or the whole numbers 0 and 1; 2 is out of range and "1" is not a
    // number.
    if (v.is_boolean()) return v.get<bool>();
    // The peer's clients send 0 and 1 as often as false and true.
    return whole(v, field, 0, 1) == 1;
  }

  long whole(const json& v, const char* field, long least, long most) const {
    if (!v.is_number_integer()) refuse(name_ + "'s " + field + " is not a whole number");
    // An unsigned number is never below zero, and one past INT64_MAX is no
    // int64_t at all.
    bool in_range = v.is_number_unsigned() ? v.get<std::uint64_t>() <= static_cast<std::uint64_t>(most) &&
                                                 static_cast<long>(v.get<std::uint64_t>()) >= least
                                           : v.get<std::int64_t>() >= least && v.get<std::int64_t>() <= most;
    // For an unsigned value the upper bound is tested first, so the cast to long in the test and
    // the one on return cannot change the number.
    if (!in_range)
      refuse(name_ + "'s " + field + " is out of range " + std::to_string(least) + " to " + std::to_string(most));
    return static_cast<long>(v.get<std::int64_t>());
  }

  std::string string_of(const json& v, const char* field, std::size_t most_bytes) const {
    if (!v.is_string()) refuse(name_ + "'s " + field + " is not text");
    const std::string& s = v.get_ref<const std::string&>();
    if (s.size() > most_bytes) refuse(name_ + "'s " + field + " is longer than " + std::to_string(most_bytes) + " bytes");
    return s;
  }

 private:
  const json& object_;
  std::string name_;
};

// --- Text between UTF-8 on the wire and the piece's code page --------------

std::string wire_text(const std::string& bytes) {
  // Code 0 is written as U+0000 and not as a glyph, while the other codes, control codes among
  // them, go out as their code page 437 glyphs.
  std::string out;
  for (unsigned char code : bytes) append_utf8(out, code ? code_page_glyph(CodePage::CP437, code) : U'\0');
  return out;
}

// A SAUCE field from the wire, in code page 437 and at most its bytes there.
std::string sauce_text(const Fields& fields, const char* field, std::size_t most_bytes) {
  // Two limits, as one character takes up to four bytes in UTF-8. A title of 35 line-drawing
  // characters is 105 bytes on the wire, within the first limit of 140, and 35 bytes once
  // converted, just within the second.
  std::string bytes = utf8_to_code_page(fields.text_or_empty(field, most_bytes * 4), CodePage::CP437);
  if (bytes.size() > most_bytes) refuse(std::string("the SAUCE ") + field + " is longer than " + std::to_string(most_bytes) + " characters");
  return bytes;
}

// Comments come as one text with newlines or as a list of lines, and both end up in wire_lines for
// the same checks. Missing or empty text gives no lines at all, not one empty line.
std::vector<std::string> sauce_comments(const Fields& fields) {
  if (!fields.has("comments")) return {};
  const json& v = fields.value("comments");
  std::vector<std::string> wire_lines;
  if (v.is_string()) {
    const std::string& all = fields.string_of(v, "comments", MAX_COMMENT_BYTES * 4);
    if (all.empty()) return {};
    std::size_t start = 0;
    for (;;) {
      std::size_t end = all.find('\n', start);
      // At the last line end is npos, and substr cuts the huge length down to what is left. "a\nb"
      // gives "a" and "b"; a newline at the very end gives one more, empty line.
      wire_lines.push_back(all.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
  } else if (v.is_array()) {
    for (const json& line : v) wire_lines.push_back(fields.string_of(line, "comments", SAUCE_COMMENT_BYTES * 4));
  } else {
    refuse("the SAUCE comments are not text");
  }
  if (wire_lines.size() > SAUCE_COMMENT_LINES) refuse("the SAUCE comments have more than 255 lines");
  std::vector<std::string> lines;
  // The length of a line is checked after conversion, and for text that was split above this is
  // the first check on a single line.
  for (const std::string& line : wire_lines) {
    lines.push_back(utf8_to_code_page(line, CodePage::CP437));
    if (lines.back().size() > SAUCE_COMMENT_BYTES) refuse("a SAUCE comment line is longer than 64 characters");
  }
  return lines;
}

// The counterpart of sauce_comments: newlines go between the lines and none after the last, which
// would be read back as an extra line.
std::string wire_comments(const std::vector<std::string>& lines) {
  std::string all;
  for (std::size_t i = 0; i < lines.size(); ++i) all += (i ? "\n" : "") + wire_text(lines[i]);
  return all;
}

// --- Cells -----------------------------------------------------------------

// The background on the wire is the attribute's high nibble: without iCE
// its bit 3 is blink.
int wire_background(const ArtCell& cell, bool ice_colours) {
  // Without iCE colours, background 3 with blink goes out as 11. With them blink is left out of
  // account and the background already reaches 15.
  return cell.background + (!ice_colours && cell.blink ? 8 : 0);
}

void set_wire_background(ArtCell& cell, int background, bool ice_colours) {
  // Undoes wire_background: without iCE colours 11 becomes blink on background 3, with them it
  // stays background 11. blink is set first, as the next line relies on it.
  cell.blink = !ice_colours && background >= 8;
  cell.background = static_cast<std::uint8_t>(cell.blink ? background - 8 : background);
}

ArtCell read_block(const json& value, const RoomBounds& room) {
  Fields block(value, "the block");
  ArtCell cell;
  cell.code = static_cast<std::uint16_t>(block.integer("code", 0, 255));
  cell.foreground = static_cast<std::uint8_t>(block.integer("fg", 0, 15));
  // A drawn cell's background is bright only with iCE colours.
  cell.background = static_cast<std::uint8_t>(block.integer("bg", 0, room.ice_colours ? 15 : 7));
  return cell;
}

json write_block(const ArtCell& cell, bool ice_colours) {
  return {{"code", cell.code}, {"fg", cell.foreground}, {"bg", wire_background(cell, ice_colours)}};
}

// One list of runs [value, repeat] over every cell, repeat counting the
// cells after the first.
template <class Value>
json runs_of(const ArtPiece& doc, Value value_of) {
  // Cells 5, 5, 5, 7 become [[5, 2], [7, 0]]. Runs go on from the end of one row into the next.
  json runs = json::array();
  for (std::size_t i = 0; i < doc.cells.size();) {
    int value = value_of(doc.cells[i]);
    std::size_t end = i + 1;
    while (end < doc.cells.size() && value_of(doc.cells[end]) == value) ++end;
    runs.push_back({value, end - i - 1});
    i = end;
  }
  return runs;
}

// Takes one list of runs and gives each value to set for the cells it covers. The cells have to be
// there already, since their number is what the runs are measured against: four cells are filled
// exactly by [[5, 2], [7, 0]], while [[5, 2]] alone stops at three and is refused.
template <class Set>
void read_runs(const Fields& data, const char* field, long most, ArtPiece& doc, Set set) {
  const json& runs = data.value(field);
  if (!runs.is_array()) refuse(std::string("the doc's ") + field + " is not a list of runs");
  std::size_t at = 0;
  for (const json& run : runs) {
    if (!run.is_array() || run.size() != 2) refuse(std::string("a run of the doc's ") + field + " is not [value, repeat]");
    long value = data.whole(run[0], field, 0, most);
    long repeat = data.whole(run[1], field, 0, static_cast<long>(doc.cells.size()));
    // Checked before a cell is written. at never passes the size, so the subtraction cannot wrap,
    // and once the cells are full even a run with repeat 0 is refused.
    if (static_cast<std::size_t>(repeat) + 1 > doc.cells.size() - at)
      refuse(std::string("the doc's ") + field + " runs past its last cell");
    for (long k = 0; k <= repeat; ++k) set(doc.cells[at++], static_cast<int>(value));
  }
  if (at != doc.cells.size()) refuse(std::string("the doc's ") + field + " runs stop short of its last cell");
}

// A piece without a palette of its own is sent with the VGA one, so the wire form has one either
// way.
json write_palette(const ArtPiece& doc) {
  json palette = json::array();
  for (std::uint32_t rgb : doc.palette.value_or(vga_palette()))
    palette.push_back({(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF});
  return palette;
}

// A missing or empty list and the VGA colours themselves all give no palette. This is the reverse
// of write_palette, so a piece without its own palette comes back without one.
std::optional<std::array<std::uint32_t, 16>> read_palette(const Fields& data) {
  if (!data.has("palette")) return std::nullopt;
  const json& list = data.value("palette");
  if (!list.is_array() || (list.size() != 0 && list.size() != 16)) refuse("the doc's palette is not 16 colours");
  if (list.empty()) return std::nullopt;
  std::array<std::uint32_t, 16> palette{};
  // Each part shifts the earlier ones up a byte: [170, 85, 0] grows from 0xAA to 0xAA55 to
  // 0xAA5500.
  for (std::size_t i = 0; i < 16; ++i) {
    if (!list[i].is_array() || list[i].size() != 3) refuse("a colour of the doc's palette is not [r, g, b]");
    for (const json& part : list[i])
      palette[i] = (palette[i] << 8) | static_cast<std::uint32_t>(data.whole(part, "palette", 0, 255));
  }
  if (palette == vga_palette()) return std::nullopt;
  return palette;
}

// The field names and the three run lists have to match what read_doc takes. The iCE flag goes
// along because it settles what the upper backgrounds mean.
json write_doc(const ArtPiece& doc) {
  bool ice = doc.ice_colours;
  return {
      {"columns", doc.columns},
      {"rows", doc.rows},
      {"title", wire_text(doc.sauce.title)},
      {"author", wire_text(doc.sauce.author)},
      {"group", wire_text(doc.sauce.group)},
      {"date", doc.sauce.date},
      {"palette", write_palette(doc)},
      {"font_name", doc.sauce.font},
      {"ice_colors", ice},
      {"use_9px_font", doc.nine_pixel_cells},
      {"comments", wire_comments(doc.sauce.comments)},
      {"compressed_data",
       {{"code", runs_of(doc, [](const ArtCell& c) { return int{c.code}; })},
        {"fg", runs_of(doc, [](const ArtCell& c) { return int{c.foreground}; })},
        {"bg", runs_of(doc, [ice](const ArtCell& c) { return wire_background(c, ice); })}}},
  };
}

ArtPiece read_doc(const json& value) {
  Fields data(value, "the doc");
  ArtPiece doc;
  doc.columns = static_cast<int>(data.integer("columns", 1, MAX_CANVAS_COLUMNS));
  doc.rows = static_cast<int>(data.integer("rows", 1, MAX_CANVAS_ROWS));
  // Each side can be within its limit and the product still too large. It is reckoned as long and
  // checked before the cells are allocated, so a short frame cannot ask for a huge canvas.
  if (static_cast<long>(doc.columns) * doc.rows > MAX_CANVAS_CELLS) refuse("the doc has more cells than a room holds");
  doc.cells.assign(static_cast<std::size_t>(doc.columns) * doc.rows, BLANK_ART_CELL);
  doc.ice_colours = data.has("ice_colors") && data.flag("ice_colors");
  doc.nine_pixel_cells = data.has("use_9px_font") && data.flag("use_9px_font");
  doc.sauce.title = sauce_text(data, "title", SAUCE_TITLE_BYTES);
  doc.sauce.author = sauce_text(data, "author", SAUCE_NAME_BYTES);
  doc.sauce.group = sauce_text(data, "group", SAUCE_NAME_BYTES);
  doc.sauce.date = data.text_or_empty("date", 8);
  doc.sauce.font = data.text_or_empty("font_name", MAX_FONT_NAME_BYTES);
  doc.sauce.comments = sauce_comments(data);
  doc.palette = read_palette(data);
  Fields runs(data.value("compressed_data"), "the doc's compressed_data");
  read_runs(runs, "code", 255, doc, [](ArtCell& c, int v) { c.code = static_cast<std::uint16_t>(v); });
  read_runs(runs, "fg", 15, doc, [](ArtCell& c, int v) { c.foreground = static_cast<std::uint8_t>(v); });
  // The flag has to be read before the backgrounds, as it decides whether 8 to 15 are bright
  // colours or blink.
  bool ice = doc.ice_colours;
  read_runs(runs, "bg", 15, doc, [ice](ArtCell& c, int v) { set_wire_background(c, v, ice); });
  return doc;
}

// --- People ------------------------------------------------------------------

Presence read_presence(const Fields& data) { return static_cast<Presence>(data.integer("status", 0, 2)); }

// Only the id is required. A user without a status counts as active, and a missing nick or group
// is empty text.
User read_user(const Fields& data) {
  return {static_cast<int>(data.integer("id", 0, INT32_MAX)), data.text_or_empty("nick", MAX_NICK_BYTES),
          data.text_or_empty("group", MAX_NICK_BYTES), data.has("status") ? read_presence(data) : Presence::ACTIVE};
}

json write_user(const User& user) {
  return {{"id", user.id}, {"nick", user.nick}, {"group", user.group}, {"status", static_cast<int>(user.status)}};
}

// The text is required; a line without an id gets 0.
ChatLine read_chat_line(const Fields& data) {
  return {data.has("id") ? static_cast<int>(data.integer("id", 0, INT32_MAX)) : 0,
          data.text_or_empty("nick", MAX_NICK_BYTES), data.text_or_empty("group", MAX_NICK_BYTES),
          data.text("text", MAX_CHAT_BYTES)};
}

json write_chat_line(const ChatLine& line) {
  return {{"id", line.id}, {"nick", line.nick}, {"group", line.group}, {"text", line.text}};
}

// --- Messages ----------------------------------------------------------------

int sender_id(const Fields& data) { return data.has("id") ? static_cast<int>(data.integer("id", 0, INT32_MAX)) : 0; }

// 0 stands for no seq, and typed_data leaves a seq of 0 out when writing.
std::uint64_t change_seq(const Fields& data) { return data.has("seq") ? data.seq("seq") : 0; }

// Reads the fields of one change of the document. Positions are checked against the room as it is:
// in one 80 columns wide, x runs from 0 to 79.
RoomEdit read_edit(MessageType type, const Fields& data, const RoomBounds& room) {
  switch (type) {
    case MessageType::DRAW: {
      Draw draw;
      draw.x = static_cast<int>(data.integer("x", 0, room.columns - 1));
      draw.y = static_cast<int>(data.integer("y", 0, room.rows - 1));
      draw.block = read_block(data.value("block"), room);
      if (data.has("undo_of")) draw.undo_of = data.seq("undo_of");
      return draw;
    }
    case MessageType::SAUCE:
      return SauceChange{sauce_text(data, "title", SAUCE_TITLE_BYTES), sauce_text(data, "author", SAUCE_NAME_BYTES),
                         sauce_text(data, "group", SAUCE_NAME_BYTES), sauce_comments(data)};
    case MessageType::ICE_COLORS:
    case MessageType::USE_9PX_FONT:
      return FlagChange{type, data.flag("value")};
    case MessageType::CHANGE_FONT:
      return FontChange{data.text("font_name", MAX_FONT_NAME_BYTES)};
    // Canvas size is what is left, as read_shared passes on just the six types of change. A new
    // type needs a case of its own here, or it would be read as a size.
    default: {
      CanvasSize size{static_cast<int>(data.integer("columns", 1, MAX_CANVAS_COLUMNS)),
                      static_cast<int>(data.integer("rows", 1, MAX_CANVAS_ROWS))};
      if (static_cast<long>(size.columns) * size.rows > MAX_CANVAS_CELLS)
        refuse("a canvas of " + std::to_string(size.columns) + " x " + std::to_string(size.rows) +
               " has more cells than a room holds (" + std::to_string(MAX_CANVAS_CELLS) + ")");
      return size;
    }
  }
}

// What both sides send alike: pointers, chat, status, changes.
std::optional<Message> read_shared(MessageType type, const Fields& data, const RoomBounds& room) {
  // Types not listed give nullopt, which read_frame reports as a type not taken here. Each side's
  // reader handles its own types before it calls this.
  switch (type) {
    case MessageType::CURSOR:
    case MessageType::SELECTION:
    case MessageType::OPERATION:
      return Pointer{type, sender_id(data), static_cast<int>(data.integer("x", 0, room.columns - 1)),
                     static_cast<int>(data.integer("y", 0, room.rows - 1))};
    case MessageType::HIDE_CURSOR:
      return HideCursor{sender_id(data)};
    case MessageType::RESIZE_SELECTION:
      // The size alone is checked, at most the whole canvas; where the selection lies is not known
      // here.
      return ResizeSelection{sender_id(data), static_cast<int>(data.integer("columns", 1, room.columns)),
                             static_cast<int>(data.integer("rows", 1, room.rows))};
    case MessageType::CHAT:
      return Chat{read_chat_line(data)};
    case MessageType::STATUS:
      return StatusChange{sender_id(data), read_presence(data)};
    case MessageType::DRAW:
    case MessageType::SAUCE:
    case MessageType::ICE_COLORS:
    case MessageType::USE_9PX_FONT:
    case MessageType::CHANGE_FONT:
    case MessageType::SET_CANVAS_SIZE:
      return Change{sender_id(data), change_seq(data), read_edit(type, data, room)};
    case MessageType::SET_BG:
      return SetBackground{};
    default:
      return std::nullopt;
  }
}

}  // namespace

namespace {

MessageType type_of(const json& frame) {
  if (!frame.is_object()) refuse("a message is an object {\"type\": N, \"data\": {...}}");
  Fields top(frame, "the message");
  // The range is checked before the cast. A number within it that no reader has a case for is
  // turned down later, in read_shared.
  return static_cast<MessageType>(top.integer("type", 0, static_cast<long>(MessageType::ERROR)));
}

// Runs read on the frame's type and data and gives the message or the reason it was refused. The
// length is checked before parsing, so an overlong frame costs no parsing.
template <class Read>
std::variant<Message, ProtocolError> read_frame(std::string_view text, std::size_t most_bytes, Read read) {
  if (text.size() > most_bytes) return ProtocolError{"a message is longer than " + std::to_string(most_bytes / 1024) + " KiB"};
  // With false as the last argument the parser gives a discarded value for bad JSON and throws
  // nothing.
  json frame = json::parse(text, nullptr, false);
  if (frame.is_discarded()) return ProtocolError{"a message is not JSON"};
  try {
    MessageType type = type_of(frame);
    // Stands in for missing data, so that a type without fields may leave it out. It is static
    // because Fields keeps a reference. Data given as null is not missing: it is refused as no
    // object.
    static const json NO_DATA = json::object();
    std::optional<Message> message = read(type, Fields(frame.contains("data") ? frame.at("data") : NO_DATA, "the data"));
    if (!message) return ProtocolError{"no message of type " + std::to_string(static_cast<int>(type)) + " is taken here"};
    return *message;
  } catch (const Refusal& refusal) {
    return ProtocolError{refusal.what};
  }
}

}  // namespace

// A CONNECTED frame from a client is its Hello, while the same type from the server is a Welcome;
// that is why the two sides have separate readers.
std::variant<Message, ProtocolError> read_client_message(std::string_view frame, const RoomBounds& room) {
  return read_frame(frame, MAX_FRAME_BYTES, [&room](MessageType type, const Fields& data) -> std::optional<Message> {
    if (type == MessageType::CONNECTED) {
      Hello hello;
      // An empty nick is no nick, as the peer's viewers send it.
      if (data.has("nick")) {
        std::string nick = data.text("nick", MAX_NICK_BYTES);
        if (!nick.empty()) hello.nick = nick;
      }
      hello.group = data.text_or_empty("group", MAX_NICK_BYTES);
      hello.password = data.text_or_empty("pass", MAX_PASSWORD_BYTES);
      if (data.has("seq")) hello.resume_seq = data.seq("seq");
      return hello;
    }
    return read_shared(type, data, room);
  });
}

// Bounds do not apply to the document in a Welcome, which brings its own size; they are for the
// pointers, selections and changes that go on to read_shared.
std::variant<Message, ProtocolError> read_server_message(std::string_view frame, const RoomBounds& room) {
  return read_frame(frame, MAX_SERVER_FRAME_BYTES, [&room](MessageType type, const Fields& data) -> std::optional<Message> {
    switch (type) {
      case MessageType::CONNECTED: {
        Welcome welcome;
        welcome.id = static_cast<int>(data.integer("id", 0, INT32_MAX));
        // A Welcome without a document answers a resume: the client keeps its own and takes the
        // missed changes up to the Welcome's seq.
        if (data.has("doc")) welcome.doc = read_doc(data.value("doc"));
        // The users field alone tells a viewer from a drawer. An empty list still means a drawer,
        // which is why the writer puts one in for anyone who is no viewer. A viewer's chat history
        // and status are passed over even when sent.
        welcome.viewer = !data.has("users");
        if (data.has("users")) {
          const json& users = data.value("users");
          if (!users.is_array() || users.size() > MAX_USERS) refuse("the users are not a list");
          for (const json& user : users) welcome.users.push_back(read_user(Fields(user, "a user")));
        }
        if (!welcome.viewer && data.has("chat_history")) {
          const json& lines = data.value("chat_history");
          if (!lines.is_array()) refuse("the chat history is not a list");
          for (const json& line : lines) welcome.chat_history.push_back(read_chat_line(Fields(line, "a chat line")));
        }
        if (!welcome.viewer && data.has("status")) welcome.status = read_presence(data);
        welcome.seq = change_seq(data);
        return welcome;
      }
      case MessageType::REFUSED:
        return Refused{data.text_or_empty("reason", MAX_CHAT_BYTES)};
      case MessageType::JOIN:
        return Joined{read_user(data)};
      case MessageType::LEAVE:
        return Left{static_cast<int>(data.integer("id", 0, INT32_MAX))};
      case MessageType::ERROR: {
        ErrorReply error{data.text("text", MAX_CHAT_BYTES), std::nullopt};
        if (data.has("undo_of")) error.undo_of = data.seq("undo_of");
        return error;
      }
      default:
        return read_shared(type, data, room);
    }
  });
}

namespace {

// Adds the edit's fields to the data it is given, so the id and seq that typed_data put there
// stay. The last branch is the canvas size.
json write_edit(const RoomEdit& edit, json data) {
  std::visit(
      [&data](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, Draw>) {
          data["x"] = e.x;
          data["y"] = e.y;
          // The block's background as a drawn cell has it: blink is never drawn.
          data["block"] = write_block(e.block, true);
          if (e.undo_of) data["undo_of"] = *e.undo_of;
        } else if constexpr (std::is_same_v<E, SauceChange>) {
          data["title"] = wire_text(e.title);
          data["author"] = wire_text(e.author);
          data["group"] = wire_text(e.group);
          data["comments"] = wire_comments(e.comments);
        } else if constexpr (std::is_same_v<E, FlagChange>) {
          data["value"] = e.value;
        } else if constexpr (std::is_same_v<E, FontChange>) {
          data["font_name"] = e.font_name;
        } else {
          data["columns"] = e.columns;
          data["rows"] = e.rows;
        }
      },
      edit);
  return data;
}

// The numbers are the places of the kinds in RoomEdit and have to follow its order; reordering
// that variant would send edits under the wrong type without a compile error. A flag carries its
// own type, as two messages share its form.
MessageType edit_type(const RoomEdit& edit) {
  switch (edit.index()) {
    case 0: return MessageType::DRAW;
    case 1: return MessageType::SAUCE;
    case 2: return std::get<FlagChange>(edit).type;
    case 3: return MessageType::CHANGE_FONT;
    default: return MessageType::SET_CANVAS_SIZE;
  }
}

// Gives the type number and the fields for each kind of message, in the form the readers above
// take. The last branch is the error reply, so a new kind without a branch lands there and
// compiles only if it has the same fields.
std::pair<MessageType, json> typed_data(const Message& message) {
  return std::visit(
      [](const auto& m) -> std::pair<MessageType, json> {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, Hello>) {
          // A viewer is sent as an empty nick, which read_client_message reads as none.
          json data = {{"nick", m.nick.value_or("")}, {"group", m.group}, {"pass", m.password}};
          if (m.resume_seq) data["seq"] = *m.resume_seq;
          return {MessageType::CONNECTED, data};
        } else if constexpr (std::is_same_v<M, Welcome>) {
          // The seq goes out even when it is 0, unlike in a Change.
          json data = {{"id", m.id}, {"seq", m.seq}};
          if (m.doc) data["doc"] = write_doc(*m.doc);
          if (!m.viewer) {
            data["users"] = json::array();
            for (const User& user : m.users) data["users"].push_back(write_user(user));
            data["chat_history"] = json::array();
            for (const ChatLine& line : m.chat_history) data["chat_history"].push_back(write_chat_line(line));
            data["status"] = static_cast<int>(m.status);
          }
          return {MessageType::CONNECTED, data};
        } else if constexpr (std::is_same_v<M, Refused>) {
          return {MessageType::REFUSED, {{"reason", m.reason}}};
        } else if constexpr (std::is_same_v<M, Joined>) {
          return {MessageType::JOIN, write_user(m.user)};
        } else if constexpr (std::is_same_v<M, Left>) {
          return {MessageType::LEAVE, {{"id", m.id}}};
        } else if constexpr (std::is_same_v<M, Pointer>) {
          return {m.type, {{"id", m.id}, {"x", m.x}, {"y", m.y}}};
        } else if constexpr (std::is_same_v<M, HideCursor>) {
          return {MessageType::HIDE_CURSOR, {{"id", m.id}}};
        } else if constexpr (std::is_same_v<M, ResizeSelection>) {
          return {MessageType::RESIZE_SELECTION, {{"id", m.id}, {"columns", m.columns}, {"rows", m.rows}}};
        } else if constexpr (std::is_same_v<M, Chat>) {
          return {MessageType::CHAT, write_chat_line(m.line)};
        } else if constexpr (std::is_same_v<M, StatusChange>) {
          return {MessageType::STATUS, {{"id", m.id}, {"status", static_cast<int>(m.status)}}};
        } else if constexpr (std::is_same_v<M, Change>) {
          json data = {{"id", m.id}};
          if (m.seq) data["seq"] = m.seq;
          return {edit_type(m.edit), write_edit(m.edit, data)};
        } else if constexpr (std::is_same_v<M, SetBackground>) {
          return {MessageType::SET_BG, json::object()};
        } else {
          json data = {{"text", m.text}};
          if (m.undo_of) data["undo_of"] = *m.undo_of;
          return {MessageType::ERROR, data};
        }
      },
      message);
}

}  // namespace

std::string write_message(const Message& message) {
  // The text is compact and keeps its UTF-8 unescaped, which makes for shorter frames.
  auto [type, data] = typed_data(message);
  // Text that is not UTF-8 (a nick a client sent is checked, but a SAUCE
  // field read from a file may not be) is written with U+FFFD in its place.
  return json{{"type", static_cast<int>(type)}, {"data", data}}.dump(-1, ' ', false, json::error_handler_t::replace);
}

// A snapshot: a change of size or of the iCE flag makes it stale, so CollabClient takes it anew
// for each frame.
RoomBounds bounds_of(const ArtPiece& doc) { return {doc.columns, doc.rows, doc.ice_colours}; }
