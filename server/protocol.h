// The collaboration protocol: text frames of JSON {"type": N, "data": {...}}.
// One reader turns a frame into a typed message, checking every field (its
// type, its presence, its range against the room), and one writer turns a
// typed message back into a frame. Nothing else sees JSON.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "art.h"

// The message types' numbers on the wire. ERROR is ours: the peer's clients
// ignore types they do not know.
enum class MessageType : int {
  CONNECTED = 0,
  REFUSED = 1,
  JOIN = 2,
  LEAVE = 3,
  CURSOR = 4,
  SELECTION = 5,
  RESIZE_SELECTION = 6,
  OPERATION = 7,
  HIDE_CURSOR = 8,
  DRAW = 9,
  CHAT = 10,
  STATUS = 11,
  SAUCE = 12,
  ICE_COLORS = 13,
  USE_9PX_FONT = 14,
  CHANGE_FONT = 15,
  SET_CANVAS_SIZE = 16,
  SET_BG = 21,
  ERROR = 30,
};

constexpr std::size_t MAX_FRAME_BYTES = 64 * 1024;
// A Welcome carries the whole document: a room's largest in JSON.
constexpr std::size_t MAX_SERVER_FRAME_BYTES = 256 * 1024 * 1024;
constexpr std::size_t MAX_CHAT_BYTES = 1024;
constexpr std::size_t MAX_NICK_BYTES = 64;
constexpr std::size_t MAX_PASSWORD_BYTES = 1024;
constexpr int MAX_CANVAS_COLUMNS = 2000;
constexpr int MAX_CANVAS_ROWS = 65535;
// A canvas of 2000 x 65535 cells would take most of a gigabyte a room; the
// readers' own cap on cells holds for rooms too.
constexpr long MAX_CANVAS_CELLS = ART_MAX_CELLS;
constexpr std::size_t MAX_FONT_NAME_BYTES = 22;
constexpr std::size_t MAX_COMMENT_BYTES = 64 * 255;

// What a message is checked against: the room as its reader knows it.
struct RoomBounds {
  int columns = 80;
  int rows = 25;
  bool ice_colours = false;
};

enum class Presence : int { ACTIVE = 0, IDLE = 1, AWAY = 2 };

struct User {
  int id = 0;
  std::string nick;
  std::string group;
  Presence status = Presence::ACTIVE;
  bool operator==(const User&) const = default;
};

// A client's opening: no nick makes it a viewer. resume_seq, ours, is the
// last change it has, to be sent only what it missed.
struct Hello {
  std::optional<std::string> nick;
  std::string group;
  std::string password;
  std::optional<std::uint64_t> resume_seq;
  bool operator==(const Hello&) const = default;
};

struct ChatLine {
  int id = 0;
  std::string nick;
  std::string group;
  std::string text;
  bool operator==(const ChatLine&) const = default;
};

// The server's answer to a Hello. doc is left out when the client resumes
// and the changes it missed follow; seq is the room's last change.
struct Welcome {
  int id = 0;
  std::optional<ArtPiece> doc;
  std::vector<User> users;
  std::vector<ChatLine> chat_history;
  Presence status = Presence::ACTIVE;
  std::uint64_t seq = 0;
  bool viewer = false;  // a viewer's Welcome has only id and doc on the wire
  bool operator==(const Welcome&) const = default;
};

struct Refused {
  std::string reason;
  bool operator==(const Refused&) const = default;
};

struct Joined {
  User user;
  bool operator==(const Joined&) const = default;
};

struct Left {
  int id = 0;
  bool operator==(const Left&) const = default;
};

// CURSOR, SELECTION and OPERATION: where a person points.
struct Pointer {
  MessageType type = MessageType::CURSOR;
  int id = 0;
  int x = 0;
  int y = 0;
  bool operator==(const Pointer&) const = default;
};

struct HideCursor {
  int id = 0;
  bool operator==(const HideCursor&) const = default;
};

struct ResizeSelection {
  int id = 0;
  int columns = 1;
  int rows = 1;
  bool operator==(const ResizeSelection&) const = default;
};

struct Chat {
  ChatLine line;
  bool operator==(const Chat&) const = default;
};

struct StatusChange {
  int id = 0;
  Presence status = Presence::ACTIVE;
  bool operator==(const StatusChange&) const = default;
};

// The changes of the document. Each carries the seq the server gave it (0
// from a client, which has none yet).
struct Draw {
  int x = 0;
  int y = 0;
  ArtCell block;
  // Ours: the seq of the sender's own change this one undoes; the server
  // applies it only when nobody has drawn on the cell since.
  std::optional<std::uint64_t> undo_of;
  bool operator==(const Draw&) const = default;
};

struct SauceChange {
  std::string title;
  std::string author;
  std::string group;
  std::vector<std::string> comments;
  bool operator==(const SauceChange&) const = default;
};

// ICE_COLORS and USE_9PX_FONT.
struct FlagChange {
  MessageType type = MessageType::ICE_COLORS;
  bool value = false;
  bool operator==(const FlagChange&) const = default;
};

struct FontChange {
  std::string font_name;
  bool operator==(const FontChange&) const = default;
};

struct CanvasSize {
  int columns = 80;
  int rows = 25;
  bool operator==(const CanvasSize&) const = default;
};

using RoomEdit = std::variant<Draw, SauceChange, FlagChange, FontChange, CanvasSize>;

struct Change {
  int id = 0;  // who made it
  std::uint64_t seq = 0;
  RoomEdit edit;
  bool operator==(const Change&) const = default;
};

// SET_BG: newer clients send it; it changes nothing here.
struct SetBackground {
  bool operator==(const SetBackground&) const = default;
};

// Ours, to the sender alone: what was wrong with its message. undo_of names
// an undo that was left undone because someone drew on the cell since.
struct ErrorReply {
  std::string text;
  std::optional<std::uint64_t> undo_of;
  bool operator==(const ErrorReply&) const = default;
};

using Message = std::variant<Hello, Welcome, Refused, Joined, Left, Pointer, HideCursor, ResizeSelection, Chat,
                             StatusChange, Change, SetBackground, ErrorReply>;

// A frame the reader refuses, and why, in one line for the sender.
struct ProtocolError {
  std::string what;
};

// A frame from a client, checked against the room it is in. A CONNECTED
// frame is a Hello; a server's messages (Welcome, Joined, ...) are refused.
std::variant<Message, ProtocolError> read_client_message(std::string_view frame, const RoomBounds& room);
// A frame from the server, for a client: the room's bounds are those of
// the client's copy of the document (a Welcome brings its own).
std::variant<Message, ProtocolError> read_server_message(std::string_view frame, const RoomBounds& room);

std::string write_message(const Message& message);

// The room's bounds as its document has them.
RoomBounds bounds_of(const ArtPiece& doc);
