#pragma once

// The real picture decoder, holding the decodes of the files it gates at
// their start until the test opens the gate, and counting them. A decode
// asked to stop while it is held gives up there, as a reader does at its
// next boundary, and delivers nothing. Its state is shared, so that a decode
// left running may outlive the test's objects.

#include "imaging/DecodeStop.h"
#include "imaging/NeighbourCache.h"

#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class GatedDecoder {
public:
    // Where a gated decode waits: before it begins, where it can still be
    // stopped; or once it has decoded, as a decode that cannot be stopped
    // part way ends after the request for it was dropped.
    enum class Hold { BeforeDecoding, AfterDecoding };

    // Gates every file, or only those of that file name.
    explicit GatedDecoder(QString gatedName = {}, Hold hold = Hold::BeforeDecoding)
        : m_gatedName(std::move(gatedName)), m_hold(hold)
    {
    }

    imaging::NeighbourCache::Decoder decoder() const
    {
        return [state = m_state, gatedName = m_gatedName, hold = m_hold](const imaging::PicturePath& path) {
            const bool gated = gatedName.isEmpty() || QFileInfo(path.name()).fileName() == gatedName;
            if (!gated)
                return imaging::decodePictureFile(path);
            imaging::DecodedPicture picture;
            if (hold == Hold::AfterDecoding)
                picture = imaging::decodePictureFile(path);
            {
                std::unique_lock lock(state->mutex);
                ++state->started;
                state->callers.push_back(std::this_thread::get_id());
                state->changed.notify_all();
                const bool stoppable = hold == Hold::BeforeDecoding;
                const auto giveUp = std::chrono::steady_clock::now() + kPatience;
                while (!state->open && !(stoppable && imaging::decodeStopRequested())
                       && std::chrono::steady_clock::now() < giveUp)
                    state->changed.wait_for(lock, kStopLook);
                if (!state->open && stoppable && imaging::decodeStopRequested()) {
                    ++state->stopped;
                    state->changed.notify_all();
                    return imaging::DecodedPicture();
                }
            }
            if (hold == Hold::BeforeDecoding)
                picture = imaging::decodePictureFile(path);
            std::lock_guard lock(state->mutex);
            ++state->finished;
            state->lastDecoded = !picture.pixels.isNull();
            state->changed.notify_all();
            return picture;
        };
    }

    void open() const
    {
        std::lock_guard lock(m_state->mutex);
        m_state->open = true;
        m_state->changed.notify_all();
    }

    // Decodes of gated files begun, ended and stopped so far.
    int started() const { return read(&State::started); }
    int finished() const { return read(&State::finished); }
    int stopped() const { return read(&State::stopped); }
    // Whether the last gated decode gave pixels.
    bool lastDecoded() const { return read(&State::lastDecoded); }

    // Gated decodes begun on that thread.
    int startedOn(std::thread::id thread) const
    {
        std::lock_guard lock(m_state->mutex);
        return static_cast<int>(std::count(m_state->callers.begin(), m_state->callers.end(), thread));
    }

    bool waitStarted(int count = 1) const { return waitFor(&State::started, count); }
    bool waitFinished(int count = 1) const { return waitFor(&State::finished, count); }
    bool waitStopped(int count = 1) const { return waitFor(&State::stopped, count); }

    // True once no decoder made here is left, so no thread that used one
    // can still be running it.
    bool released() const { return m_state.use_count() == 1; }

private:
    static constexpr std::chrono::seconds kPatience{20};
    // How often a held decode looks whether it was asked to stop.
    static constexpr std::chrono::milliseconds kStopLook{2};

    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
        int started = 0;
        int finished = 0;
        int stopped = 0;
        bool lastDecoded = false;
        std::vector<std::thread::id> callers;
    };

    template <typename T>
    T read(T State::*field) const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state.get()->*field;
    }

    bool waitFor(int State::*field, int count) const
    {
        std::unique_lock lock(m_state->mutex);
        return m_state->changed.wait_for(lock, kPatience, [&] { return m_state.get()->*field >= count; });
    }

    QString m_gatedName;
    Hold m_hold;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
