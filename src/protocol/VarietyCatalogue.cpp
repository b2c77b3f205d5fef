/*
 * Holds a fixed list of "name=code" entries, built once on first use of instance(). Lookups by
 * name go through a hash filled at construction. Lookups by index split the stored entry again on
 * each call. Lookups by code scan the list in order.
 */
#include "protocol/VarietyCatalogue.h"

namespace orvandel::protocol {

VarietyCatalogue::VarietyCatalogue()
    : entries_{
          QStringLiteral("纯碱=qh_chunjian"),
          QStringLiteral("玻璃=qh_boli"),
          QStringLiteral("铁矿石=qh_tiekuangshi"),
          QStringLiteral("螺纹钢=qh_luowengang"),
          QStringLiteral("热卷=qh_rejuan"),
          QStringLiteral("烧碱=qh_shaojian"),
          QStringLiteral("氧化铝=qh_yanghualv"),
          QStringLiteral("白银=qh_baiyin"),
          QStringLiteral("碳酸锂=qh_tansuanli"),
          QStringLiteral("工业硅=qh_gongyegui"),
          QStringLiteral("硅铁=qh_guitie"),
          QStringLiteral("锰硅=qh_menggui"),
          QStringLiteral("燃油=qh_ranyou"),
          QStringLiteral("焦煤=qh_jiaomei"),
          QStringLiteral("甲醇=qh_jiachun"),
          QStringLiteral("乙二醇=qh_yierchun"),
          QStringLiteral("PVC=qh_pvc"),
          QStringLiteral("PTA=qh_pta"),
          QStringLiteral("塑料=qh_suliao"),
          QStringLiteral("苯乙烯=qh_benyixi"),
          QStringLiteral("棉花=qh_mianhua"),
          QStringLiteral("棕榈油=qh_zonglvyou"),
          QStringLiteral("豆油=qh_douyou"),
          QStringLiteral("菜油=qh_caiyou"),
          QStringLiteral("豆粕=qh_doupo"),
          QStringLiteral("菜粕=qh_caipo"),
          QStringLiteral("玉米=qh_yumi"),
          QStringLiteral("白糖=qh_baitang"),
          QStringLiteral("鸡蛋=qh_jidan"),
          QStringLiteral("生猪=qh_shengzhu"),
          QStringLiteral("苹果=qh_pingguo"),
          QStringLiteral("豆一=qh_douyi"),
          QStringLiteral("尿素=qh_niaosu"),
          QStringLiteral("纸浆=qh_zhijiang"),
          QStringLiteral("橡胶=qh_xiangjiao"),
          QStringLiteral("20号胶=qh_20jiao"),
          QStringLiteral("不锈钢=qh_buxiugang"),
          QStringLiteral("沪镍=qh_hunie"),
          QStringLiteral("沪铜=qh_hutong"),
          QStringLiteral("沪锡=qh_huxi"),
      }
{
    // The first entry of a name is the one it stands for.
    for (const QString& entry : std::as_const(entries_)) {
        // Splits at the first '='. For example, "PVC=qh_pvc" gives eq 3, so the name is "PVC" and
        // the code is "qh_pvc".
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (!codesByName_.contains(entry.left(eq)))
            codesByName_.insert(entry.left(eq), entry.mid(eq + 1));
    }
}

const VarietyCatalogue& VarietyCatalogue::instance()
{
    // A function-local static, so it is built on the first call only, and C++ makes that first
    // construction thread-safe.
    static const VarietyCatalogue catalogue;
    return catalogue;
}

QString VarietyCatalogue::codeOfName(const QString& name) const
{
    // QHash::value returns an empty QString for a name that was never inserted.
    return codesByName_.value(name);
}

int VarietyCatalogue::indexOfCode(const QString& code) const
{
    // A linear scan that re-splits each entry through codeAt. The lowest matching index wins when
    // a code repeats.
    for (int i = 0; i < size(); ++i) {
        if (codeAt(i) == code)
            return i;
    }
    return -1;
}

QString VarietyCatalogue::nameAt(int index) const
{
    if (index < 0 || index >= size())
        return {};
    const QString& entry = entries_[index];
    // For "玻璃=qh_boli", indexOf gives 2 and left(2) gives "玻璃".
    return entry.left(entry.indexOf(QLatin1Char('=')));
}

QString VarietyCatalogue::codeAt(int index) const
{
    if (index < 0 || index >= size())
        return {};
    const QString& entry = entries_[index];
    // For "玻璃=qh_boli", the '=' is at 2, so mid(3) gives "qh_boli".
    return entry.mid(entry.indexOf(QLatin1Char('=')) + 1);
}

} // namespace orvandel::protocol
