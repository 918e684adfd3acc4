#include "art_editor.h"

#include <optional>
#include <utility>

#include "art_actions.h"
#include "art_file.h"
#include "art_main.h"
#include "art_mode_view.h"
#include "console.h"
#include "cp852.h"
#include "formats.h"
#include "picture_search.h"
#include "picture.h"
#include "room_editing.h"
#include "run_time_error.h"

namespace {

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
Key next_key(ArtEditor& editor) {
  for (;;) {
    int code = read_input();
    if (code == CODE_RESIZE) {
      draw(editor);
      continue;
    }
    if (is_mouse_code(code)) continue;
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
    Key key = next_key(editor);
    if (key.first == 13) return text;
    if (key.first == 27) return std::nullopt;
    if (key.first == 8) {
      while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
      if (!text.empty()) text.pop_back();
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

// iCE colours on or off, each cell keeping its attribute byte: a bright
// background is blink without them and back.
void set_ice_colours_of(ArtPiece& piece, bool on) {
  if (piece.ice_colours == on) return;
  for (ArtCell& cell : piece.cells) {
    if (on && cell.blink) {
      cell.blink = false;
      cell.background = static_cast<std::uint8_t>(cell.background + 8);
    } else if (!on && cell.background >= 8) {
      cell.blink = true;
      cell.background = static_cast<std::uint8_t>(cell.background - 8);
    }
  }
  piece.ice_colours = on;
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

// After an own input: what it changed goes to the room.
void hand_to_room(ArtEditor& editor) {
  if (!editor.room) return;
  room_after_input(editor.state);
  editor.room->exchange(editor.state);
}

void help(ArtEditor& editor) {
  draw(editor);
  draw_art_help(editor.state);
  next_key(editor);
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

// Mouse reports are asked for while the editor runs and no longer on any way out.
struct ArtTerminal {
  ArtTerminal() {
    use_whole_terminal(true);
    take_suspend_key(true);
    set_mouse_reporting(true);
  }
  ~ArtTerminal() {
    set_mouse_reporting(false);
    take_suspend_key(false);
  }
};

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
    if (code == CODE_RESIZE || code == NO_KEY) continue;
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
