/*
 * Keeps what the operators share as data: parameter tables by type id, weighted progress stages
 * and a registry of runnable operators. A table serves two sides: tonemapParams and
 * tonemapDefaultParams hand its rows and defaults out as variants, and tonemapParamSpec turns the
 * same rows into the bounds that operators apply to incoming values. Tables and stage lists are
 * constant, while the registry is a single changeable list for the whole process. Table and
 * registry are looked up separately, so a type can have parameters without being registered.
 */
#include "FilterTonemappingEngine.h"

#include <QStringList>
#include <algorithm>
#include <climits>
#include <cfloat>
#include <vector>

namespace {

// One parameter row: name, display key, control kind, range, default, related.
struct TonemapParamDef
{
    const char *name;
    const char *dispname;
    const char *type;
    // Comma-separated numbers as text. There may be three, as in "-20, 0, 20", and the first and
    // last are then the bounds. Empty means no range.
    const char *range;
    // Text whatever the kind, converted when read; a switch is on just for the exact text "true".
    const char *def;
    // Names of other rows, separated by commas, some with a leading minus. Nothing here interprets
    // them: tonemapParams passes the text on.
    const char *related;
};

// A flat list of pairs, a short name and its type id, closed by a pair of empty strings. "none"
// has an empty id as well, so a reader has to look for the end in the first string of a pair.
const char *const kTonemapDefines[] = {
    "none",       "",
    "reinhard",   "reinhard05",
    "reinhard02", "reinhard02",
    "fattal",     "fattal02",
    "durand",     "durand",
    "drago",      "drago",
    "ashikhmin",  "ashikhmin",
    "pattanaik",  "pattanaik00",
    "mai",        "mai",
    "",           "",
};

#define LV_TONEMAP_AMOUNT(def) {"amount", "amount", "sliderint", "0,   100", def, ""}
#define LV_TONEMAP_SKIN(def) {"skintones", "filteroption/protectskintones", "checkbox", "", def, ""}
#define LV_TONEMAP_BLUE {"bluetones", "filteroption/protectbluetones", "checkbox", "", "false", ""}
#define LV_TONEMAP_GAMMA(def) {"gamma", "gamma", "slider", "0.1, 1.0", def, ""}
// The empty name ends the walk over a table. The loops know no row count and would run past the
// array without it.
#define LV_TONEMAP_END {"", "", "", "", "", ""}

const TonemapParamDef kReinhard05[] = {
    LV_TONEMAP_AMOUNT("50"),
    LV_TONEMAP_SKIN("false"),
    LV_TONEMAP_BLUE,
    LV_TONEMAP_GAMMA("0.6"),
    {"brightness", "brightness", "slider", "-20, 0, 20", "2.4", ""},
    {"chadapt", "chadapt", "slider", "0.0, 1.0", "0.1", ""},
    {"liadapt", "liadapt", "slider", "0.0, 1.0", "0.9", ""},
    LV_TONEMAP_END,
};

const TonemapParamDef kReinhard02[] = {
    LV_TONEMAP_AMOUNT("50"),
    LV_TONEMAP_SKIN("true"),
    LV_TONEMAP_BLUE,
    LV_TONEMAP_GAMMA("0.7"),
    {"key", "key", "slider", "0.0, 20.0", "0.9", ""},
    {"phi", "phi", "float", "0.0, 100.0", "33.0", ""},
    {"usescale", "usescale", "bool", "", "false", ""},
    {"num", "num", "int", "1, 32", "30", "usescale"},
    {"low", "low", "int", "1, 100", "30", "usescale"},
    {"high", "high", "int", "1, 100", "30", "usescale"},
    LV_TONEMAP_END,
};

// saturation carries three numbers, so its bounds are 0.0 and 1.5; the 1.0 between them takes no
// part in bounding.
const TonemapParamDef kFattal02[] = {
    LV_TONEMAP_AMOUNT("50"),
    LV_TONEMAP_SKIN("false"),
    LV_TONEMAP_BLUE,
    LV_TONEMAP_GAMMA("0.4"),
    {"alpha", "alpha", "slider", "0.01, 2.0", "0.5", ""},
    {"beta", "beta", "slider", "0.1, 2.0", "0.9", ""},
    {"saturation", "saturation", "slider", "0.0, 1.0, 1.5", "0.8", ""},
    {"noise", "noise", "slider", "0, 1.0", "0.3", ""},
    {"detail", "detail", "int", "1, 3", "3", ""},
    LV_TONEMAP_END,
};

// A contrast of 0 and a sigmas of 0 are both within bounds: the first gives a compression factor
// of 0, the second is replaced by 1 in bilateralFilter.
const TonemapParamDef kDurand[] = {
    LV_TONEMAP_AMOUNT("50"),
    LV_TONEMAP_SKIN("false"),
    LV_TONEMAP_BLUE,
    LV_TONEMAP_GAMMA("0.35"),
    {"contrast", "contrast", "slider", "0.0, 10.0", "5.0", ""},
    {"sigmas", "sigmas", "slider", "0.0, 100.0", "2.0", ""},
    {"sigmar", "sigmar", "slider", "0.01, 1.0", "0.2", ""},
    LV_TONEMAP_END,
};

// A bias of 0 is within bounds here; run_hdr_drago lifts it to its own least value.
const TonemapParamDef kDrago[] = {
    LV_TONEMAP_AMOUNT("50"),
    LV_TONEMAP_SKIN("false"),
    LV_TONEMAP_BLUE,
    LV_TONEMAP_GAMMA("0.7"),
    {"bias", "bias", "slider", "0.0, 1.0", "0.85", ""},
    LV_TONEMAP_END,
};

// Its amount range has a single space.
const TonemapParamDef kAshikhmin[] = {
    {"amount", "amount", "sliderint", "0, 100", "50", ""},
    LV_TONEMAP_SKIN("false"),
    LV_TONEMAP_BLUE,
    LV_TONEMAP_GAMMA("0.45"),
    {"simple", "simple", "bool", "", "true", ""},
    {"lc", "lc", "float", "0.0, 1.0", "0.3", "-simple"},
    {"eq", "eq", "int", "", "4", ""},
    LV_TONEMAP_END,
};

// "scale" is labelled "contrast".
const TonemapParamDef kMantiuk06[] = {
    LV_TONEMAP_AMOUNT("100"),
    LV_TONEMAP_SKIN("false"),
    LV_TONEMAP_BLUE,
    {"gamma", "gamma", "slider", "0.1, 5.0", "0.5", ""},
    {"scale", "contrast", "slider", "0.01, 1.0", "1.0", ""},
    {"saturation", "saturation", "slider", "0.0, 2.0", "2.0", ""},
    {"detail", "detail", "slider", "1.0, 99.0", "1.0", ""},
    {"conteq", "conteq", "checkbox", "", "false", ""},
    LV_TONEMAP_END,
};

const TonemapParamDef kFerradans11[] = {
    LV_TONEMAP_AMOUNT("100"),
    LV_TONEMAP_SKIN("false"),
    LV_TONEMAP_BLUE,
    LV_TONEMAP_GAMMA("0.3"),
    {"rho", "rho", "slider", "-10.0, 0.0, 10.0", "-2.0", ""},
    {"alpha", "alpha", "float", "0.1, 10.0", "5.0", ""},
    LV_TONEMAP_END,
};

const TonemapParamDef kPattanaik00[] = {
    LV_TONEMAP_AMOUNT("50"),
    LV_TONEMAP_SKIN("true"),
    LV_TONEMAP_BLUE,
    LV_TONEMAP_GAMMA("0.4"),
    {"multiplier", "multiplier", "slider", "0.0, 1000.0", "50.0", ""},
    {"local", "local", "bool", "", "false", ""},
    {"autolum", "autolum", "bool", "", "false", "-local"},
    {"acon", "acon", "slider", "0.01, 1.0", "0.25", "-local,-autolum"},
    {"brod", "brod", "slider", "0.01, 1.0", "0.30", "-local,-autolum"},
    LV_TONEMAP_END,
};

const TonemapParamDef kMai[] = {
    LV_TONEMAP_AMOUNT("50"),
    LV_TONEMAP_SKIN("true"),
    LV_TONEMAP_BLUE,
    LV_TONEMAP_GAMMA("0.55"),
    LV_TONEMAP_END,
};

// No protection switches; "gamma" is the last row.
const TonemapParamDef kLaplacian[] = {
    {"amount", "amount", "sliderint", "0, 100", "50", ""},
    {"alpha", "alpha", "slider", "0, 1.0", "0.1", ""},
    {"beta", "beta", "slider", "0, 1.0", "0.25", ""},
    {"sigma", "sigma", "slider", "0.1, 1.0", "0.9", ""},
    LV_TONEMAP_GAMMA("0.45"),
    LV_TONEMAP_END,
};

#undef LV_TONEMAP_AMOUNT
#undef LV_TONEMAP_SKIN
#undef LV_TONEMAP_BLUE
#undef LV_TONEMAP_GAMMA
#undef LV_TONEMAP_END

struct TonemapTable
{
    const char *id;
    const TonemapParamDef *rows;
};

// In the order the ids are compared.
const TonemapTable kTonemapTables[] = {
    {"reinhard05", kReinhard05}, {"reinhard02", kReinhard02}, {"fattal02", kFattal02},
    {"durand", kDurand},         {"drago", kDrago},           {"ashikhmin", kAshikhmin},
    {"mantiuk06", kMantiuk06},   {"ferradans11", kFerradans11}, {"pattanaik00", kPattanaik00},
    {"mai", kMai},               {"laplacian", kLaplacian},
};

// Compares whole ids, case included. An unknown type gives nullptr, which the loops over rows test
// first, so such a type simply yields no parameters.
const TonemapParamDef *tonemapRows(const QString &type)
{
    for (const TonemapTable &table : kTonemapTables) {
        if (type == QLatin1String(table.id))
            return table.rows;
    }
    return nullptr;
}

// The first and last number of a range text; false when it has fewer than two.
bool tonemapRangeEnds(const char *range, double &first, double &last)
{
    // Empty parts are dropped, so an empty range gives none and returns false with first and last
    // untouched. "0.0, 1.0, 1.5" gives 0.0 and 1.5.
    const QStringList parts = QString::fromLatin1(range).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return false;
    bool okFirst = false, okLast = false;
    first = parts.first().trimmed().toDouble(&okFirst);
    last = parts.last().trimmed().toDouble(&okLast);
    return okFirst && okLast && first <= last;
}

// The local Laplacian panel sends wider values than its table's ranges.
struct TonemapWideRange
{
    const char *name;
    double first, last;
};

// Takes the place of the table's bounds in tonemapParamSpec, while tonemapParams still reports the
// table's own text: alpha is listed as 0 to 1 but bounded at 2.
const TonemapWideRange kLaplacianPanelRanges[] = {
    {"amount", 0, 100}, {"gamma", 0.01, 1.0}, {"alpha", 0.0, 2.0},
    {"beta", 0.0, 2.0}, {"sigma", 0.01, 1.0},
};

// A local static is built at the first call, so an operator that registers itself during static
// initialisation finds a constructed vector, whatever order the source files are initialised in.
std::vector<FilterTonemappingEngine::Operator> &tonemapOperators()
{
    static std::vector<FilterTonemappingEngine::Operator> operators;
    return operators;
}

using Stage = ProgressUtil::ProgressData;

} // namespace

FilterTonemappingEngine::FilterTonemappingEngine(FilterWorker *caller)
{
    if (caller)
        setController(caller->controller());
}

FilterTonemappingEngine::~FilterTonemappingEngine() = default;

void FilterTonemappingEngine::setProgress(int start, int end)
{
    progress.setProgress(start, end);
}

// Gives a null image for any input: a mapping is started through a registered operator, not
// through this call.
QImage FilterTonemappingEngine::processImage(const QImage &, const QVariantMap &, int, int)
{
    return QImage();
}

const char *const *FilterTonemappingEngine::getTonemapDefines()
{
    return kTonemapDefines;
}

// Rows keep the table's order, and the values stay text, defaults and ranges included. An unknown
// type gives an empty list.
QList<QVariant> FilterTonemappingEngine::tonemapParams(const QString &type)
{
    QList<QVariant> list;
    const TonemapParamDef *rows = tonemapRows(type);
    for (const TonemapParamDef *row = rows; row && row->name[0]; ++row) {
        QVariantMap map;
        map.insert(QStringLiteral("name"), QString::fromLatin1(row->name));
        map.insert(QStringLiteral("dispname"), QString::fromLatin1(row->dispname));
        map.insert(QStringLiteral("type"), QString::fromLatin1(row->type));
        map.insert(QStringLiteral("def"), QString::fromLatin1(row->def));
        map.insert(QStringLiteral("range"), QString::fromLatin1(row->range));
        map.insert(QStringLiteral("related"), QString::fromLatin1(row->related));
        list.append(map);
    }
    return list;
}

// The kind decides the type of the variant: "slider" gives a double and "float" a float, so a
// default of "0.3" is not the same number in both.
QVariantMap FilterTonemappingEngine::tonemapDefaultParams(const QString &type)
{
    QVariantMap defaults;
    for (const QVariant &value : tonemapParams(type)) {
        const QVariantMap row = value.toMap();
        const QString kind = row.value(QStringLiteral("type")).toString();
        const QString name = row.value(QStringLiteral("name")).toString();
        const QString def = row.value(QStringLiteral("def")).toString();
        if (kind == QLatin1String("int") || kind == QLatin1String("sliderint"))
            defaults.insert(name, def.toInt(nullptr, 10));
        else if (kind == QLatin1String("double") || kind == QLatin1String("slider"))
            defaults.insert(name, def.toDouble());
        else if (kind == QLatin1String("float"))
            defaults.insert(name, def.toFloat());
        else if (kind == QLatin1String("bool") || kind == QLatin1String("checkbox"))
            defaults.insert(name, def == QLatin1String("true"));
    }
    // Inserted for an unknown type too, so the map is not empty even then. tonemapParamSpec, by
    // contrast, adds "type" just when a table exists.
    defaults.insert(QStringLiteral("type"), type);
    return defaults;
}

FilterParamSpec FilterTonemappingEngine::tonemapParamSpec(const QString &type)
{
    FilterParamSpec spec;
    const TonemapParamDef *rows = tonemapRows(type);
    const bool laplacian = type == QLatin1String("laplacian");
    for (const TonemapParamDef *row = rows; row && row->name[0]; ++row) {
        const QString name = QString::fromLatin1(row->name);
        const QByteArray kind(row->type);
        double first = 0.0, last = 0.0;
        const bool ranged = tonemapRangeEnds(row->range, first, last);
        // Changes the numbers but not ranged, which still speaks for the table's text. The wider
        // bounds take effect because the rows of this table have valid ranges.
        if (laplacian) {
            for (const TonemapWideRange &wide : kLaplacianPanelRanges) {
                if (name == QLatin1String(wide.name)) {
                    first = wide.first;
                    last = wide.last;
                }
            }
        }
        const QString def = QString::fromLatin1(row->def);
        if (kind == "sliderint" || kind == "int") {
            // The bounds are cut to whole numbers. A row without a usable range is held by the
            // limits of int alone, and a real one further down by those of double.
            if (ranged)
                spec.addInt(name, def.toInt(), int(first), int(last));
            else
                spec.addInt(name, def.toInt(), INT_MIN, INT_MAX);
        } else if (kind == "slider" || kind == "float") {
            if (ranged)
                spec.addReal(name, def.toDouble(), first, last);
            else
                spec.addReal(name, def.toDouble(), -DBL_MAX, DBL_MAX);
        } else if (kind == "checkbox" || kind == "bool") {
            spec.addBool(name, def == QLatin1String("true"));
        }
    }
    // Each reference costs a full-image remapping; 0 means the default 40.
    if (laplacian)
        spec.addInt(QStringLiteral("iteration"), 40, 0, 200);
    // The row gives no range: the full form knows the equations 2 and 4.
    if (type == QLatin1String("ashikhmin"))
        spec.addInt(QStringLiteral("eq"), 4, 2, 4);
    if (rows)
        spec.addText(QStringLiteral("type"), type);
    return spec;
}

// The names are the keys that the run functions pass to progress.range(), so both have to change
// together. A weight counts relative to its own list: in Durand "blur" is 158 of 705, about 22%.
QList<ProgressUtil::ProgressData> FilterTonemappingEngine::stageTable(Stages stages)
{
    switch (stages) {
    // Measuring the statistics does the first stages of the full run, so this list repeats them
    // with the same weights; the same holds for Reinhard02 and Drago.
    case Stages::Reinhard05Params:
        return {Stage("prepare", 30), Stage("average", 15), Stage("luminance", 25)};
    case Stages::Reinhard05:
        return {Stage("prepare", 30),   Stage("average", 15),   Stage("luminance", 25),
                Stage("transform", 136), Stage("normalize", 29), Stage("result", 67)};
    case Stages::Reinhard02Param:
        return {Stage("prepare", 30), Stage("logavg", 73), Stage("scalemid", 12), Stage("maxval", 13)};
    case Stages::Reinhard02:
        return {Stage("prepare", 30), Stage("logavg", 73), Stage("scalemid", 12), Stage("maxval", 13),
                Stage("tonemap", 13), Stage("scale", 19),  Stage("result", 54)};
    case Stages::DragoParam:
        return {Stage("prepare", 29), Stage("luminance", 77)};
    case Stages::Drago:
        return {Stage("prepare", 29), Stage("luminance", 77), Stage("level", 253), Stage("scale", 19),
                Stage("result", 54)};
    case Stages::Mantiuk06:
        return {Stage("prepare", 129),   Stage("minmax", 70),     Stage("normalize", 70),
                Stage("pyramid", 70),    Stage("gradient", 70),   Stage("transformR", 70),
                Stage("scale", 70),      Stage("transformG", 70), Stage("transformLum", 70),
                Stage("result", 54)};
    case Stages::Ashikhmin:
        return {Stage("prepare", 30),  Stage("rgb2xyz", 11),   Stage("luminance", 68), Stage("simple", 72),
                Stage("calc", 100),    Stage("function", 100), Stage("normalize", 17), Stage("scale", 17),
                Stage("xyz2rgb", 11),  Stage("result", 54)};
    case Stages::Durand:
        return {Stage("prepare", 29), Stage("intensity", 8), Stage("logval", 66), Stage("blur", 158),
                Stage("minmax", 62),  Stage("apply", 326),   Stage("result", 56)};
    // The far larger numbers do not matter across lists, as the share within this one is what
    // counts: solvepde has 20912 of 35583, about 59%.
    case Stages::Fattal02:
        return {Stage("prepare", 311),      Stage("luminance", 740),     Stage("loglum", 737),
                Stage("pyramid", 1010),     Stage("gradient", 278),      Stage("fimatrix", 4987),
                Stage("attenuate", 184),    Stage("divergence", 107),    Stage("solvepde", 20912),
                Stage("exponentiate", 621), Stage("minmaxpercent", 577), Stage("cutoff", 144),
                Stage("saturation", 3743),  Stage("result", 1232)};
    case Stages::Pattanaik00:
        return {Stage("prepare", 28), Stage("multiply", 6), Stage("tonemap", 556), Stage("result", 55)};
    case Stages::Mai:
        return {Stage("prepare", 28), Stage("loglum", 17), Stage("tonemap", 45), Stage("result", 57)};
    case Stages::Laplacian:
        return {Stage("loglum", 3),  Stage("gaussian", 2),    Stage("laplacian", 1274), Stage("reconstruct", 25),
                Stage("minmax", 1),  Stage("postprocess", 2), Stage("result", 3)};
    }
    // Reached by a value outside the cases above; the caller then gets an empty list.
    return {};
}

// The pointer leads into the registry's vector, so adding or removing an operator can leave it
// dangling. Copy the entry if it has to last longer.
const FilterTonemappingEngine::Operator *FilterTonemappingEngine::findOperator(const QString &type)
{
    for (const Operator &op : tonemapOperators()) {
        if (type == QLatin1String(op.id))
            return &op;
    }
    return nullptr;
}

// An id that is already there is overwritten in place, so ids stay unique and findOperator's first
// match is the only one. The result is true in either case, which lets a call initialise a static.
bool FilterTonemappingEngine::addOperator(const Operator &op)
{
    std::vector<Operator> &operators = tonemapOperators();
    for (Operator &entered : operators) {
        if (qstrcmp(entered.id, op.id) == 0) {
            entered = op;
            return true;
        }
    }
    operators.push_back(op);
    return true;
}

// remove_if moves the kept entries forward and erase cuts off the rest; an unknown type removes
// nothing.
void FilterTonemappingEngine::removeOperator(const QString &type)
{
    std::vector<Operator> &operators = tonemapOperators();
    operators.erase(std::remove_if(operators.begin(), operators.end(),
                                   [&type](const Operator &op) { return type == QLatin1String(op.id); }),
                    operators.end());
}
