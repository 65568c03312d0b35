// A recording double of the sound layer's channel calls: while one lives, the game's sound
// directors talk to it instead of the driver. It keeps channels of its own (tag, mode, loops,
// volume, fade target, the sample's name and whether it was started), logs every call in
// order, and lets a test say whether sound is allowed, how many channels may exist, and when
// fades end.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "media/sound_calls.h"

struct SoundCallRecord {
  std::string op;    // "new", "mode", "open", "start", "volume", "loops", "tag", "fade", ...
  int32_t tag;       // the channel's tag at the time of the call (0 before one is set)
  std::string name;  // for "open"
  int32_t value;     // mode, volume, loops, tag or fade target
  int32_t ms;        // for "fade"
};

class RecordingSound {
 public:
  RecordingSound() {
    Instance() = this;
    UseSoundCalls(&kTable);
  }
  ~RecordingSound() {
    UseSoundCalls(nullptr);
    Instance() = nullptr;
    while (SoundChannel* c = list_) {
      list_ = c->next;
      delete c;
    }
  }
  RecordingSound(const RecordingSound&) = delete;
  RecordingSound& operator=(const RecordingSound&) = delete;

  bool allowed = true;  // what SndIsAllowed answers (and SndNewChannel needs)
  int channelLimit = kSndMaxChannels;
  std::vector<SoundCallRecord> calls;

  // The first live channel with the tag, as the layer finds it.
  SoundChannel* Find(int32_t tag) const {
    for (SoundChannel* c = list_; c; c = c->next)
      if (c->tag == tag) return c;
    return nullptr;
  }
  int Count() const {
    int n = 0;
    for (SoundChannel* c = list_; c; c = c->next) ++n;
    return n;
  }
  // The live channels' tags, oldest first.
  std::vector<int32_t> Tags() const {
    std::vector<int32_t> tags;
    for (SoundChannel* c = list_; c; c = c->next) tags.insert(tags.begin(), c->tag);
    return tags;
  }
  std::string NameOf(const SoundChannel* c) const {
    auto it = names_.find(c);
    return it == names_.end() ? std::string() : it->second;
  }
  bool Started(const SoundChannel* c) const { return c && !c->fresh; }
  // The calls of one kind, in order.
  std::vector<SoundCallRecord> CallsOf(const std::string& op) const {
    std::vector<SoundCallRecord> out;
    for (const SoundCallRecord& r : calls)
      if (r.op == op) out.push_back(r);
    return out;
  }
  // The names opened, in order.
  std::vector<std::string> Opened() const {
    std::vector<std::string> out;
    for (const SoundCallRecord& r : calls)
      if (r.op == "open") out.push_back(r.name);
    return out;
  }
  // Every fade reaches its target; a channel faded to silence, or a one-shot sound, ends.
  void FinishFades() {
    for (SoundChannel** p = &list_; *p;) {
      SoundChannel* c = *p;
      if (c->fadeRate != 0) {
        c->volume = c->fadeTarget;
        c->fadeRate = 0;
      }
      if (c->volume == 0 || (c->loops == 0 && !c->fresh)) {
        *p = c->next;
        names_.erase(c);
        delete c;
      } else {
        p = &c->next;
      }
    }
  }

 private:
  static RecordingSound*& Instance() {
    static RecordingSound* instance = nullptr;
    return instance;
  }
  static RecordingSound& I() { return *Instance(); }
  void Log(const char* op, const SoundChannel* c, int32_t value, int32_t ms = 0, const char* name = "") {
    calls.push_back(SoundCallRecord{op, c ? c->tag : 0, name, value, ms});
  }

  static SoundChannel* NewChannel() {
    RecordingSound& s = I();
    if (!s.allowed || s.Count() >= s.channelLimit) {
      s.Log("refused", nullptr, 0);
      return nullptr;
    }
    auto* c = new SoundChannel{};
    c->sampleHandle = -1;
    c->mode = kSndModeMono;
    c->volume = kSndFullVolume;
    c->fresh = true;
    c->next = s.list_;
    s.list_ = c;
    s.Log("new", c, 0);
    return c;
  }
  static int SetMode(SoundChannel* c, int32_t mode) {
    c->mode = mode;
    I().Log("mode", c, mode);
    return 0;
  }
  static int Open(SoundChannel* c, const char* name) {
    I().names_[c] = name;
    I().Log("open", c, 0, 0, name);
    return 0;
  }
  static int Start(SoundChannel* c) {
    c->fresh = false;
    I().Log("start", c, 0);
    return 0;
  }
  static int SetVolume(SoundChannel* c, int32_t volume) {
    c->volume = volume;
    I().Log("volume", c, volume);
    return 0;
  }
  static int SetLoops(SoundChannel* c, int32_t loops) {
    c->loops = loops;
    I().Log("loops", c, loops);
    return 0;
  }
  static int32_t SetTag(SoundChannel* c, int32_t tag) {
    c->tag = tag;
    I().Log("tag", c, tag);
    return tag;
  }
  static int32_t GetTag(const SoundChannel* c) { return c->tag; }
  static int Fade(SoundChannel* c, int32_t target, int32_t ms) {
    I().Log("fade", c, target, ms);
    c->fadeTarget = target;
    if (ms <= 0) {
      c->volume = target;
      c->fadeRate = 0;
    } else {
      const int32_t ticks = ms / 10 > 0 ? ms / 10 : 1;
      c->fadeRate = (target - c->volume) / ticks;
      if (c->fadeRate == 0 && target != c->volume) c->fadeRate = target > c->volume ? 1 : -1;
    }
    return 0;
  }
  static int32_t FadeRate(const SoundChannel* c) { return c->fadeRate; }
  static int SetPan(SoundChannel* c, uint32_t pan) {
    I().Log("pan", c, int32_t(pan));
    return 0;
  }
  static int SetRate(SoundChannel* c, uint32_t step) {
    I().Log("rate", c, int32_t(step));
    return 0;
  }
  static SoundChannel* FindTag(int32_t tag) { return I().Find(tag); }
  static SoundChannel* First() { return I().list_; }
  static bool IsAllowed() { return I().allowed; }
  static int FadeAll() {
    for (SoundChannel* c = I().list_; c; c = c->next) Fade(c, 0, 2000);
    return 0;
  }

  static constexpr SoundCalls kTable = {NewChannel, SetMode, Open,    Start,  SetVolume, SetLoops,
                                        SetTag,     GetTag,  Fade,    FadeRate, SetPan,  SetRate,
                                        FindTag,    First,   IsAllowed, FadeAll};
  SoundChannel* list_ = nullptr;
  std::map<const SoundChannel*, std::string> names_;
};
