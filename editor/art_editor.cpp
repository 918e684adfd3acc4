#include "art_editor.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <optional>
#include <utility>

#include "art_actions.h"
#include "art_file.h"
#include "art_main.h"
#include "art_mode_view.h"
#include "console.h"
#include "cp852.h"
#include "formats.h"
#include "piece_edits.h"
#include "letter_font_file.h"
#include "picture_search.h"
#include "picture.h"
#include "room_editing.h"
#include "run_time_error.h"
#include "tool.h"

namespace {

// The most of a paste that is typed: far more than a screen holds.
constexpr std::size_t PASTE_LONGEST = 1 << 20;

// A room's piece has no file until Ctrl+S asks for one.
ArtFileShown file_shown(const ArtEditor& editor) {
  return {editor.path, editor.state.picture_modified && !editor.path.empty()};
}

void draw(ArtEditor& editor) {
  fit_viewport(editor.state, screen_columns(), screen_rows());
  draw_art_mode(editor.state, file_shown(editor));
}

// The next key, both codes of an extended key; mouse reports and resizes
// pass by, the screen drawn again after a resize.
struct Key {
  int first, second;
  KeyModifiers modifiers;
};
// With take_paste a paste's characters come too, each as its paste code.
Key next_key(ArtEditor& editor, bool take_paste = false) {
  for (;;) {
    int code = read_input();
    if (code == CODE_RESIZE) {
      draw(editor);
      continue;
    }
    if (is_mouse_code(code) || (is_pasted(code) && !(take_paste && is_paste_code(code)))) continue;
    int second = code == 0 ? read_input() : 0;
    return {code, second, key_modifiers()};
  }
}

// A text typed on the status row after the question, starting as `text`:
// Enter takes it, Esc gives it up. UTF-8 in and out. A hidden text shows as
// a star a character.
std::optional<std::string> ask_text(ArtEditor& editor, const std::string& question, std::string text,
                                    std::size_t most, bool hidden = false) {
  for (;;) {
    draw(editor);
    std::size_t characters = 0;
    for (char byte : text) characters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    draw_status_question(editor.state, question, hidden ? std::string(characters, '*') : text);
    Key key = next_key(editor, true);
    if (key.first == 13) return text;
    if (key.first == 27) return std::nullopt;
    if (key.first == 8) {
      while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
      if (!text.empty()) text.pop_back();
    } else if (is_paste_code(key.first)) {
      // Pasted into the answer, its line breaks and controls left out.
      if (char32_t c = pasted_character(key.first); c >= 32 && c != 127 && text.size() < most) append_utf8(text, c);
    } else if (key.first >= 32 && key.first != 127 && text.size() < most) {
      text += cp852_to_utf8(std::string(1, static_cast<char>(key.first)));
    }
  }
}

// Yes or no on the status row; Esc gives the question up.
std::optional<bool> ask_yes_no_esc(ArtEditor& editor, const std::string& question) {
  for (;;) {
    draw(editor);
    draw_status_question(editor.state, question + " (t)ak / (n)ie", "");
    Key key = next_key(editor);
    if (key.first == 't' || key.first == 'T') return true;
    if (key.first == 'n' || key.first == 'N') return false;
    if (key.first == 27) return std::nullopt;
  }
}

bool save_as(ArtEditor& editor);

// Saves the piece where its path says (a room's piece, which has none at
// first, asks for one); true when it is on disk. The status row tells either
// way.
bool save(ArtEditor& editor) {
  if (editor.path.empty()) return save_as(editor);
  ArtSaveResult result = save_art_file(editor.path, editor.format, editor.state.document);
  if (result.error != 0) {
    editor.state.art.status = "Nie zapisano: " + result.why;
    return false;
  }
  editor.state.picture_modified = false;
  editor.recovery.remove();
  editor.state.art.status = "Zapisano";
  return true;
}

bool save_as(ArtEditor& editor) {
  std::optional<std::string> name = ask_text(editor, "Zapisz jako: ", editor.path, 255);
  if (!name || name->empty()) return false;
  std::optional<Format> format = art_format(*name);
  if (!format) {
    editor.state.art.status = "Nazwa ma ko\u0144czy\u0107 si\u0119 na .ans, .xb, .bin lub .asc";
    return false;
  }
  if (*name != editor.path && name_exists(*name)) {
    std::optional<bool> replace = ask_yes_no_esc(editor, "Plik istnieje! Nadpisa\u0107?");
    if (!replace || !*replace) return false;
  }
  std::string old_path = std::exchange(editor.path, *name);
  Format old_format = std::exchange(editor.format, *format);
  if (save(editor)) return true;
  editor.path = old_path;
  editor.format = old_format;
  return false;
}

std::string utf8_of(const std::string& text, CodePage code_page) {
  std::string utf8;
  for (char code : text) append_utf8(utf8, code_page_glyph(code_page, static_cast<std::uint8_t>(code)));
  return utf8;
}

// The SAUCE record's title, author and group, then iCE colours; Esc leaves
// the record as it was.
void sauce_dialog(ArtEditor& editor) {
  // A room's record and flags are the room's: a change here would be this
  // editor's alone.
  if (editor.room) {
    editor.state.art.status = "W pokoju opisu SAUCE si\u0119 nie zmienia";
    return;
  }
  ArtPiece& piece = editor.state.document;
  SauceRecord record = piece.sauce;
  struct Field {
    const char* question;
    std::string* text;
    std::size_t most;
  };
  for (Field field : {Field{"Tytu\u0142: ", &record.title, 35}, Field{"Autor: ", &record.author, 20},
                      Field{"Grupa: ", &record.group, 20}}) {
    std::optional<std::string> typed = ask_text(editor, field.question, utf8_of(*field.text, piece.code_page), field.most);
    if (!typed) return;
    *field.text = sauce_text(piece.code_page, *typed);
  }
  std::optional<bool> ice = ask_yes_no_esc(editor, std::string("Kolory iCE (jasne t\u0142a)") +
                                                       (piece.ice_colours ? " [tak]?" : " [nie]?"));
  if (!ice) return;
  if (record != piece.sauce || *ice != piece.ice_colours) editor.state.picture_modified = true;
  piece.sauce = record;
  set_ice_colours_of(piece, *ice);
  if (editor.state.current_background >= background_count(piece)) editor.state.current_background -= 8;
}

// A whole number typed on the status row, starting as `shown`; nothing for
// Esc or what is no number from `least` to `most`, which the status row
// then says.
std::optional<int> ask_number(ArtEditor& editor, const std::string& question, int shown, int least, int most) {
  std::optional<std::string> typed = ask_text(editor, question, std::to_string(shown), 6);
  if (!typed) return std::nullopt;
  int number = 0;
  const auto [end, error] = std::from_chars(typed->data(), typed->data() + typed->size(), number);
  if (typed->empty() || error != std::errc() || end != typed->data() + typed->size() || number < least ||
      number > most) {
    editor.state.art.status = "Liczba ma by\u0107 od " + std::to_string(least) + " do " + std::to_string(most);
    return std::nullopt;
  }
  return number;
}

// The piece's width, then its height: one step of the history, whatever
// it cuts off asked for first.
void piece_size_dialog(ArtEditor& editor) {
  EditorState& state = editor.state;
  const ArtSize now{state.document.columns, state.document.rows};
  std::optional<int> columns = ask_number(editor, "Szeroko\u015b\u0107: ", now.columns, 1, widest_columns(state.document));
  if (!columns) return;
  std::optional<int> rows = ask_number(editor, "Wysoko\u015b\u0107: ", now.rows, 1, ART_MAX_ROWS);
  if (!rows) return;
  const ArtSize size{*columns, *rows};
  if (size == now) return;
  if (!piece_size_allowed(state.document, size)) {
    state.art.status = "Za du\u017co kom\u00f3rek";
    return;
  }
  if (size.columns < now.columns || size.rows < now.rows) {
    std::optional<bool> cut = ask_yes_no_esc(editor, "Obci\u0105\u0107 grafik\u0119?");
    if (!cut || !*cut) return;
  }
  if (!state.painting()) leave_tool(state);
  apply_whole_step(state, Edit{size, {}});
  state.cursor = state.held_in_document(state.cursor);
}

// One colour for another, of the characters or the backgrounds, in the
// block (as its mask narrows it) or the whole piece; from the colour under
// the cursor to the current one, unless others are typed.
void replace_colour_dialog(ArtEditor& editor) {
  EditorState& state = editor.state;
  std::optional<std::string> which = ask_text(editor, "Zamiana koloru: (z)nak\u00f3w czy (t)\u0142a? ", "", 1);
  if (!which) return;
  if (which->size() != 1 || !std::strchr("zZtT", (*which)[0])) {
    state.art.status = "Odpowiedz z albo t";
    return;
  }
  const bool background = std::tolower(static_cast<unsigned char>((*which)[0])) == 't';
  const ArtCell& under = state.document.at(state.cursor.column, state.cursor.row);
  const int most = background ? background_count(state.document) - 1 : 15;
  std::optional<int> from =
      ask_number(editor, "Z koloru: ", background ? under.background : under.foreground, 0, most);
  if (!from) return;
  std::optional<int> to =
      ask_number(editor, "Na kolor: ", background ? state.current_background : state.current_colour, 0, most);
  if (!to) return;
  const std::vector<ArtPlace> places =
      state.tool == &BLOCK_TOOL ? block_places(state)
                                : area_places({0, 0, state.document.columns - 1, state.document.rows - 1});
  const Edit edit = colour_replaced(state.document, places, *from, *to, background);
  apply_whole_step(state, edit);
  state.art.status = "Zmienione kom\u00f3rki: " + std::to_string(edit.cells.size());
}

// The big letters' font by name or path; once there is one, big letters
// begin where no other tool is active.
void letter_font_dialog(ArtEditor& editor) {
  EditorState& state = editor.state;
  std::string asked = state.art.letter_font ? state.art.letter_font->name : DEFAULT_LETTER_FONT;
  std::optional<std::string> name = ask_text(editor, "Czcionka: ", asked, 255);
  if (!name) return;
  LetterFontFound found = find_letter_font(*name, state.document.code_page);
  if (!found.font) {
    state.art.status = found.why;
    return;
  }
  state.art.letter_font = std::move(found.font);
  start_big_letters(state);
}

// After an own input: what it changed goes to the room.
void hand_to_room(ArtEditor& editor) {
  if (!editor.room) return;
  room_after_input(editor.state);
  editor.room->exchange(editor.state);
}

// The help's pages one after another; Esc or a key on the last closes it.
void help(ArtEditor& editor) {
  for (int page = 0;; ++page) {
    draw(editor);
    const int pages = draw_art_help(editor.state, page);
    if (next_key(editor).first == 27 || page + 1 >= pages) return;
  }
}

// What would be lost if the editor ended now: a changed piece no file has;
// in a room, the own changes the room has not yet taken (it keeps the rest).
bool at_risk(const ArtEditor& editor) {
  return editor.room ? !editor.state.room.sent.empty() : editor.state.picture_modified;
}

// Esc with no tool: a changed piece is offered to be saved first; in a room,
// leaving is asked about while own changes are still on their way. True
// when the editor may end.
bool may_end(ArtEditor& editor) {
  if (!at_risk(editor)) return true;
  if (editor.room) {
    std::optional<bool> leave = ask_yes_no_esc(
        editor, "Niewys\u0142ane zmiany: " + std::to_string(editor.state.room.sent.size()) + ". Zako\u0144czy\u0107?");
    return leave && *leave;
  }
  std::optional<bool> answer = ask_yes_no_esc(editor, "Zapisa\u0107 zmiany?");
  if (!answer) return false;
  return !*answer || save(editor);
}

// Mouse reports and marked pastes are asked for while the editor runs and
// no longer on any way out.
struct ArtTerminal {
  ArtTerminal() {
    use_whole_terminal(true);
    take_suspend_key(true);
    set_mouse_reporting(true);
    set_bracketed_paste(true);
  }
  ~ArtTerminal() {
    set_bracketed_paste(false);
    set_mouse_reporting(false);
    take_suspend_key(false);
  }
};

// A paste's text up to its end, as much as is kept of one; returns the code
// after it where a code that is no part of it came first (its end lost).
int read_paste(std::u32string& text) {
  for (;;) {
    int code = read_input();
    if (code == CODE_PASTE_END) return NO_KEY;
    if (!is_paste_code(code)) return code;
    if (text.size() < PASTE_LONGEST) text += pasted_character(code);
  }
}

void chat(ArtEditor& editor) {
  if (!editor.room) {
    editor.state.art.status = "Rozmowa jest w pokoju (bazgr --join)";
    return;
  }
  std::optional<std::string> line = ask_text(editor, "Do pokoju: ", "", MOST_CHAT_BYTES);
  if (line && !line->empty()) editor.room->say(*line);
}

// The room would not let the editor in: a password is asked for on the
// status row, until Esc gives up on it (the status row then says why).
void answer_refusal(ArtEditor& editor, bool& given_up) {
  std::optional<std::string> why = editor.room->refused();
  if (!why || given_up) return;
  std::optional<std::string> password = ask_text(editor, "Has\u0142o pokoju: ", "", MOST_PASSWORD_BYTES, true);
  if (password) {
    editor.room->try_password(*password);
    return;
  }
  given_up = true;
  editor.state.art.status = "Odmowa: " + *why;
}

// The next input, or NO_KEY when none came: in a room, the room's messages
// are taken in while no key comes.
int next_input(ArtEditor& editor) {
  if (!editor.room) return read_input();
  int code = read_input_within(ROOM_WAIT_US);
  if (code == NO_KEY) {
    start_input(editor.state);
    editor.room->exchange(editor.state);
  }
  return code;
}

int edit(ArtEditor& editor) {
  ArtTerminal terminal;
  editor.recovery.keep_as_art();
  start_timed_recovery(editor.recovery, editor.state.document, [&editor] { return at_risk(editor); });
  bool password_given_up = false;
  for (;;) {
    if (editor.room) answer_refusal(editor, password_given_up);
    draw(editor);
    int code = next_input(editor);
    if (code == CODE_PASTE_START) {
      start_input(editor.state);
      std::u32string text;
      code = read_paste(text);
      art_paste(editor.state, text);
      hand_to_room(editor);
      if (text.size() >= PASTE_LONGEST) editor.state.art.status = "Wklejono tylko pocz\u0105tek tekstu";
      if (code == NO_KEY) continue;
    }
    if (code == CODE_RESIZE || code == NO_KEY || is_pasted(code)) continue;
    start_input(editor.state);
    if (is_mouse_code(code)) {
      art_mouse(editor.state, mouse_event_of(code), screen_columns());
      hand_to_room(editor);
      continue;
    }
    int second = code == 0 ? read_input() : 0;
    ArtEffect effect = art_key(editor.state, code, second, key_modifiers());
    hand_to_room(editor);
    switch (effect) {
      case ArtEffect::NONE: break;
      case ArtEffect::SAVE: save(editor); break;
      case ArtEffect::SAVE_AS: save_as(editor); break;
      case ArtEffect::SAUCE: sauce_dialog(editor); break;
      case ArtEffect::HELP: help(editor); break;
      case ArtEffect::PIECE_SIZE: piece_size_dialog(editor); break;
      case ArtEffect::REPLACE_COLOUR: replace_colour_dialog(editor); break;
      case ArtEffect::LETTER_FONT: letter_font_dialog(editor); break;
      case ArtEffect::CLIPBOARD:
        copy_to_clipboard(block_text(editor.state.clipboard, editor.state.document.code_page));
        break;
      case ArtEffect::CHAT: chat(editor); break;
      case ArtEffect::END:
        if (may_end(editor)) {
          stop_timed_recovery();
          editor.recovery.remove();
          return 0;
        }
        break;
    }
  }
}

}  // namespace

ArtEditor art_editor_for(ArtPiece piece, std::string path, Format format) {
  return {art_editor_state(std::move(piece)), std::move(path), format, {}};
}

int run_art_editor(ArtEditor& editor) {
  try {
    return edit(editor);
  } catch (ProgramExit& exit) {
    stop_timed_recovery();
    if (at_risk(editor)) {
      std::string path = editor.recovery.save(editor.state.document);
      exit.notice = path.empty() ? "nie uda\u0142o si\u0119 zachowa\u0107 niezapisanej grafiki"
                                 : "niezapisan\u0105 grafik\u0119 zachowano w pliku " + shown_name(path);
    }
    throw;
  }
}

int art_editor_main(ArtPiece piece, const std::string& path, Format format) {
  ArtEditor editor = art_editor_for(std::move(piece), path, format);
  return run_art_editor(editor);
}
