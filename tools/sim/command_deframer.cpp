/*
 * Splits a byte stream into binary commands and text sentences. A command is framed as A0 A2, a
 * two-byte length, the payload, a two-byte checksum and B0 B3. A sentence starts with '$' and ends
 * at LF. Receive runs the frame state machine and passes bytes outside a frame to Line, which
 * builds the sentence. The sink gets each good command, each bad checksum and each sentence. State
 * carries over between calls, so a frame or sentence may arrive split across reads.
 */
#include "command_deframer.h"

void CommandDeframer::Reset() {
  state_ = State::Idle;
  payload_.clear();
  inLine_ = false;
  line_.clear();
}

void CommandDeframer::Line(uint8_t b, CommandSink& sink) {
  if (!inLine_) {
    if (b == '$') {
      inLine_ = true;
      line_ = "$";
    }
    return;
  }
  if (b == '\r') return;  // the LF ends the sentence
  if (b == '\n') {
    inLine_ = false;
    sink.OnSentence(line_);
    line_.clear();
    return;
  }
  // A control or non-printable byte, or a sentence that has reached kMaxLine, drops the sentence,
  // and Line waits for the next '$'.
  if (b < 0x20 || b > 0x7E || line_.size() >= kMaxLine) {
    inLine_ = false;
    line_.clear();
    return;
  }
  line_.push_back(static_cast<char>(b));
}

void CommandDeframer::Receive(const uint8_t* bytes, size_t count, CommandSink& sink) {
  for (size_t i = 0; i < count; ++i) {
    const uint8_t b = bytes[i];
    switch (state_) {
      case State::Idle:
        if (b == 0xA0) {
          state_ = State::StartA0;
        } else {
          Line(b, sink);
        }
        break;
      case State::StartA0:
        if (b == 0xA2) {
          state_ = State::LengthHigh;
          // A frame start abandons any half-read sentence.
          inLine_ = false;
        } else if (b != 0xA0) {
          state_ = State::Idle;
          Line(b, sink);
        }
        break;
      case State::LengthHigh:
        length_ = b;
        state_ = State::LengthLow;
        break;
      case State::LengthLow:
        length_ = length_ * 256 + b;
        // A length of 0 or above kMaxPayload is refused, and a low byte of A0 may itself begin the
        // next frame.
        if (length_ >= 1 && length_ <= kMaxPayload) {
          payload_.clear();
          state_ = State::Payload;
        } else {
          state_ = b == 0xA0 ? State::StartA0 : State::Idle;
        }
        break;
      case State::Payload:
        payload_.push_back(b);
        if (payload_.size() == length_) state_ = State::SumHigh;
        break;
      case State::SumHigh:
        checksum_ = b;
        state_ = State::SumLow;
        break;
      case State::SumLow:
        checksum_ = checksum_ * 256 + b;
        state_ = State::EndB0;
        break;
      case State::EndB0:
        state_ = b == 0xB0 ? State::EndB3 : (b == 0xA0 ? State::StartA0 : State::Idle);
        break;
      case State::EndB3: {
        // A0 here may begin the next frame. Any byte other than B3 drops the frame without a
        // report.
        state_ = b == 0xA0 ? State::StartA0 : State::Idle;
        if (b != 0xB3) break;
        unsigned sum = 0;
        for (uint8_t p : payload_) sum += p;
        // The checksum is the sum of the payload bytes kept to 16 bits, so payload 01 02 needs
        // checksum bytes 00 03.
        if ((sum & 0xFFFF) == checksum_) {
          sink.OnCommand(payload_);
        } else {
          sink.OnBadChecksum();
        }
        break;
      }
    }
  }
}
