// How long a message is, for either direction: the transport's length tables and length rules
// are the one definition (it must cut streams before anything reads them); this is their face
// for code that builds or reads messages by id.
#pragma once

#include <cstddef>
#include <cstdint>

// The fixed size of a server message id, 0 when its size follows a rule (or the id is unused).
int ProtoServerFixedLength(std::uint8_t id);
// The fixed size of a client command or host message id, 0 when variable or unknown.
int ProtoClientFixedLength(std::uint8_t id);
// The length of the message at data by its id and, for variable ones, its length rule; 0 when
// the bytes present do not yet (or never) measure one.
int ProtoServerMessageLength(const std::uint8_t* data, std::size_t available);
int ProtoClientMessageLength(const std::uint8_t* data, std::size_t available);
