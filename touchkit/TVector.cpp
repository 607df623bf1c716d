/*
 * Implements the coordinate vector: the factories build or adopt a shared double array, and every
 * other method either edits that array in place or points coords at a fresh one. In-place edits
 * such as add, Scale, MovePosition and SetAngle are seen by anyone who kept the array from Get.
 * AddExtension, removeExtension and Clear leave such holders with the old contents. The angle
 * methods treat coordinates as plane pairs, numbered by the same double loop in getAngles and
 * SetAngle, and work through _Get2DAngle, _Get2DLength and _Get2DPos. TVectorEnum walks the live
 * array by index.
 */
#include "touchkit/TVector.h"

#include <cmath>
#include <numbers>

#include "platform/Conv.h"
#include "platform/Error.h"

// Degrees become radians by multiplying by pi/180, so 90 becomes pi/2.
double SinDeg(double degrees)
{
    return std::sin(degrees * std::numbers::pi / 180.0);
}

double CosDeg(double degrees)
{
    return std::cos(degrees * std::numbers::pi / 180.0);
}

// Every other factory ends here, so Create(Array{}) or CreateF of an empty list also gives
// nullptr.
TVectorPtr TVector::Create(ArrayPtr values)
{
    if (!values || values->empty()) return nullptr;
    auto v = std::make_shared<TVector>();
    v->coords = std::move(values);
    return v;
}

TVectorPtr TVector::Create(Array values)
{
    return Create(std::make_shared<Array>(std::move(values)));
}

TVectorPtr TVector::CreateF(const std::vector<float>& values)
{
    return Create(Array(values.begin(), values.end()));
}

TVectorPtr TVector::Create1v(double a)
{
    return Create(Array{a});
}
TVectorPtr TVector::Create2v(double a, double b)
{
    return Create(Array{a, b});
}
TVectorPtr TVector::Create3v(double a, double b, double c)
{
    return Create(Array{a, b, c});
}
TVectorPtr TVector::Create4v(double a, double b, double c, double d)
{
    return Create(Array{a, b, c, d});
}
TVectorPtr TVector::Create5v(double a, double b, double c, double d, double e)
{
    return Create(Array{a, b, c, d, e});
}
TVectorPtr TVector::Create6v(double a, double b, double c, double d, double e, double f)
{
    return Create(Array{a, b, c, d, e, f});
}
TVectorPtr TVector::Create7v(double a, double b, double c, double d, double e, double f, double g)
{
    return Create(Array{a, b, c, d, e, f, g});
}
TVectorPtr TVector::Create8v(double a, double b, double c, double d, double e, double f, double g,
                             double h)
{
    return Create(Array{a, b, c, d, e, f, g, h});
}
TVectorPtr TVector::Create9v(double a, double b, double c, double d, double e, double f, double g,
                             double h, double i)
{
    return Create(Array{a, b, c, d, e, f, g, h, i});
}

TVectorPtr TVector::CreateClearOne(int n)
{
    // Besides giving none for zero, this keeps a negative n from turning into a huge size_t in the
    // cast below.
    if (n <= 0) return nullptr;
    return Create(Array(static_cast<size_t>(n), 0.0));
}

int TVector::AddExtension(double value, int position)
{
    if (position != av_AddFirst && position != av_AddLast) {
        throw platform::RuntimeError("Invalid avPos value " + platform::IntToText(position) + "!");
    }
    // A new array is built rather than inserting in place, so an array handed out earlier by Get
    // keeps its old coordinates.
    auto next = std::make_shared<Array>();
    next->reserve(coords->size() + 1);
    if (position == av_AddFirst) next->push_back(value);
    next->insert(next->end(), coords->begin(), coords->end());
    if (position == av_AddLast) next->push_back(value);
    coords = std::move(next);
    return 0;
}

int TVector::isEqual(const TVectorPtr& other) const
{
    if (!other) return 0;
    // The coordinate test below is exact ==, so 0.1+0.2 and 0.3 count as different, and a NaN
    // coordinate makes two distinct vectors unequal.
    if (other.get() == this) return 1;
    if (other->coords->size() != coords->size()) return 0;
    for (size_t i = 0; i < coords->size(); ++i) {
        if ((*coords)[i] != (*other->coords)[i]) return 0;
    }
    return 1;
}

int TVector::removeExtension(int index)
{
    if (index < 0 || index >= len()) return 0;
    // Copy-then-erase rebinds coords just as AddExtension does. An out-of-range index leaves the
    // vector untouched, and both paths return 0.
    auto next = std::make_shared<Array>(*coords);
    next->erase(next->begin() + index);
    coords = std::move(next);
    return 0;
}

int TVector::Clear()
{
    coords = std::make_shared<Array>(coords->size(), 0.0);
    return 0;
}

int TVector::Set(ArrayPtr values)
{
    if (values && !values->empty()) coords = std::move(values);
    return 0;
}

std::vector<float> TVector::GetF() const
{
    return std::vector<float>(coords->begin(), coords->end());
}

namespace {

template <class Op>
int Combine(TVector::Array& mine, const TVectorPtr& other, Op op)
{
    // A null other or a length mismatch leaves mine unchanged. Otherwise the results are written
    // into the shared array itself.
    if (!other || other->coords->size() != mine.size()) return 0;
    const TVector::Array& theirs = *other->coords;
    for (size_t i = 0; i < mine.size(); ++i) mine[i] = op(mine[i], theirs[i]);
    return 0;
}

}  // namespace

int TVector::add(const TVectorPtr& other)
{
    return Combine(*coords, other, [](double a, double b) { return a + b; });
}

int TVector::sub(const TVectorPtr& other)
{
    return Combine(*coords, other, [](double a, double b) { return a - b; });
}

int TVector::Divide(const TVectorPtr& other)
{
    return Combine(*coords, other, [](double a, double b) { return a / b; });
}

int TVector::Multiply(const TVectorPtr& other)
{
    return Combine(*coords, other, [](double a, double b) { return a * b; });
}

int TVector::SetPosition(ArrayPtr values)
{
    // Unlike Set, a null argument gives an empty array rather than being ignored, so coords is
    // never null and len() stays valid.
    coords = values ? std::move(values) : std::make_shared<Array>();
    return 0;
}

int TVector::MovePosition(const Array& values)
{
    if (values.size() != coords->size()) return 0;
    for (size_t i = 0; i < values.size(); ++i) (*coords)[i] += values[i];
    return 0;
}

int TVector::SetOnePosition(int index, double value)
{
    if (index >= 0 && index < len()) (*coords)[static_cast<size_t>(index)] = value;
    return 0;
}

int TVector::MoveOnePosition(int index, double delta)
{
    if (index >= 0 && index < len()) (*coords)[static_cast<size_t>(index)] += delta;
    return 0;
}

double TVector::GetLength() const
{
    double sum = 0;
    for (double c : *coords) sum += c * c;
    return std::sqrt(sum);
}

int TVector::setLength(double length)
{
    const double current = GetLength();
    // A zero vector would become NaN here, and a NaN position never recovers.
    if (current == 0) return 0;
    // (3,4) has length 5, so setLength(10) gives factor 2 and (6,8). A negative length flips the
    // direction.
    const double factor = length / current;
    for (double& c : *coords) c *= factor;
    return 0;
}

int TVector::ChangeLength(double factor)
{
    // The new length is the old one times factor: multiplyScalar(-2) on (3,4) calls
    // setLength(-10), giving factor -2 and (-6,-8).
    return setLength(GetLength() * factor);
}

int TVector::divideScalar(double d)
{
    return ChangeLength(1.0 / d);
}

int TVector::multiplyScalar(double d)
{
    return ChangeLength(d);
}

int TVector::Scale(const Array& factors)
{
    if (factors.size() != coords->size()) return 0;
    for (size_t i = 0; i < factors.size(); ++i) (*coords)[i] *= factors[i];
    return 0;
}

int TVector::OneScale(int index, double factor)
{
    if (index >= 0 && index < len()) (*coords)[static_cast<size_t>(index)] *= factor;
    return 0;
}

std::vector<double> TVector::getAngles() const
{
    std::vector<double> angles;
    angles.reserve(static_cast<size_t>(CountAngles()));
    const Array& c = *coords;
    for (size_t i = 0; i < c.size(); ++i) {
        // For three coordinates the pairs come out as (0,1), (0,2), (1,2), which are angle indexes
        // 0, 1, 2.
        for (size_t j = i + 1; j < c.size(); ++j) angles.push_back(_Get2DAngle(c[i], c[j]));
    }
    return angles;
}

double TVector::getAngle(int index) const
{
    // All angles are recomputed for each call, so a loop over getAngle costs quadratic work per
    // step.
    const std::vector<double> angles = getAngles();
    if (index < 0 || index >= static_cast<int>(angles.size())) return 0.0;
    return angles[static_cast<size_t>(index)];
}

int TVector::SetAngles(const std::vector<double>& angles)
{
    if (static_cast<int>(angles.size()) != CountAngles()) return 0;
    for (size_t i = 0; i < angles.size(); ++i) SetAngle(static_cast<int>(i), angles[i]);
    return 0;
}

int TVector::MoveAngles(const std::vector<double>& deltas)
{
    if (static_cast<int>(deltas.size()) != CountAngles()) return 0;
    for (size_t i = 0; i < deltas.size(); ++i) {
        // A turn by 0 leaves the pair exactly as it is (the round trip through
        // polar form would not). Each step sees what the previous one left.
        if (deltas[i] == 0) continue;
        // Pairs share coordinates: with three, turning pair (0,1) rewrites c[0], which pair (0,2)
        // then reads.
        SetAngle(static_cast<int>(i), getAngle(static_cast<int>(i)) + deltas[i]);
    }
    return 0;
}

int TVector::MoveAngle(int index, double delta)
{
    if (delta == 0) return 0;
    return SetAngle(index, getAngle(index) + delta);
}

int TVector::SetAngle(int index, double angle)
{
    if (index < 0 || index >= CountAngles()) return 0;
    Array& c = *coords;
    // k counts the pairs in the same order as getAngles, so an index read from getAngle addresses
    // the same pair here.
    int k = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        for (size_t j = i + 1; j < c.size(); ++j, ++k) {
            if (k != index) continue;
            // Only the planar length of the pair is kept. (3,4) set to 90 degrees becomes roughly
            // (0,5), with a tiny cosine residue in the first coordinate.
            const double length = _Get2DLength(c[i], c[j]);
            _Get2DPos(angle, length, c[i], c[j]);
            return 0;
        }
    }
    return 0;
}

TVectorPtr TVector::Copy() const
{
    auto copy = Create(Array(*coords));
    // The coordinates are duplicated, but content is the same shared reference.
    if (copy) copy->content = content;
    return copy;
}

double TVector::_Get2DAngle(double a, double b)
{
    double angle = std::atan2(b, a) * 180.0 / std::numbers::pi;
    // (0,-1) gives atan2 = -90, which becomes 270. A tiny negative angle plus 360 can round to
    // exactly 360.0, and the next line maps that to 0.
    if (angle < 0) angle += 360.0;
    if (angle >= 360.0) angle -= 360.0;
    return angle;
}

double TVector::_Get2DLength(double a, double b)
{
    return std::sqrt(a * a + b * b);
}

int TVector::_Get2DPos(double angle, double length, double& x, double& y)
{
    x = CosDeg(angle) * length;
    y = SinDeg(angle) * length;
    return 0;
}

std::shared_ptr<TVectorEnum> TVector::ObjectEnumerator()
{
    auto e = std::make_shared<TVectorEnum>();
    // The enumerator holds the vector through _vec and reads its current array, so it keeps the
    // vector alive while walking.
    e->_vec = std::static_pointer_cast<TVector>(shared_from_this());
    return e;
}

int TVectorEnum::HasNext() const
{
    // The count is read on each call, so coordinates added or removed during a walk change when it
    // ends.
    return _vec && _index < _vec->countExtensions() ? 1 : 0;
}

std::string TVectorEnum::NextObject()
{
    // Once exhausted, each further call gives an empty text and leaves _index where it is.
    if (!HasNext()) return std::string();
    const double value = (*_vec->coords)[static_cast<size_t>(_index)];
    ++_index;
    return platform::DoubleToText(value);
}
