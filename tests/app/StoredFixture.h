#pragma once

#include "app/DecoderConstants.h"
#include "app/MessageTable.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestra::testing {

// Builds stored texts by the decoding rule run forwards: a stored character s decodes to
// s - (key + position), and becomes the key; a stored blank adds the blank offset to the key.
class StoredWriter {
public:
    // Stores the raw decoded characters of one text (markers and escapes as they are).
    // A character that would be stored as a blank or a terminator gets a blank before it.
    StoredWriter& text(std::string_view decoded)
    {
        for (const char c : decoded) {
            auto s = static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) + key_ + position_);
            while (s == ' ' || s == 0) {
                blanks(1);
                s = static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) + key_ + position_);
            }
            current_.push_back(static_cast<char>(s));
            key_ = s;
            ++position_;
        }
        return *this;
    }

    StoredWriter& blanks(unsigned count)
    {
        for (unsigned i = 0; i < count; ++i) {
            current_.push_back(' ');
            key_ = static_cast<std::uint8_t>(key_ + decoder::blankOffset);
        }
        return *this;
    }

    // Characters stored as they are, as after an end escape: each one becomes the key, but a
    // blank, which moves the key on by the blank offset there too.
    StoredWriter& hidden(std::string_view stored)
    {
        for (const char c : stored) {
            if (c == ' ') {
                blanks(1);
                continue;
            }
            current_.push_back(c);
            key_ = static_cast<std::uint8_t>(c);
        }
        return *this;
    }

    StoredWriter& nextEntry()
    {
        entries_.push_back(current_);
        current_.clear();
        position_ = 0;
        return *this;
    }

    // The entries so far (the open one included) as entries 1, 2, ...; the rest empty.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> all = entries_;
        all.push_back(current_);
        return all;
    }

    std::uint8_t key() const { return key_; }

private:
    std::uint8_t key_ = decoder::startValue;
    std::uint8_t position_ = 0;
    std::string current_;
    std::vector<std::string> entries_;
};

// A table made of the given stored texts, ready to be decoded.
class StoredTable {
public:
    explicit StoredTable(std::vector<std::string> texts)
        : texts_(std::move(texts))
    {
        texts_.resize(messageCount);
        for (std::size_t index = 0; index < messageCount; ++index) {
            stored_[index] = StoredText{reinterpret_cast<const unsigned char*>(texts_[index].data()),
                                        texts_[index].size()};
        }
        table_ = std::make_unique<MessageTable>(stored_);
    }

    MessageTable& table() { return *table_; }

    MessageTable& decoded(std::string_view programName = windowedName)
    {
        decodeMessageTable(*table_, workArea_.data(), programName);
        return *table_;
    }

private:
    std::vector<std::string> texts_;
    StoredText stored_[messageCount];
    std::unique_ptr<MessageTable> table_;
    std::array<char, 1024> workArea_{};
};

} // namespace kestra::testing
