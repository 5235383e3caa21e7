#!/usr/bin/env python3
"""Writes the demo game's story tables: game/Csv/script/script0..5.csv and
game/Csv/scenario/scenario.csv.

The story is written here with names for rows (labels) instead of row
numbers, so that a row can be added without renumbering every jump by hand.
The tables it writes are committed; run this only to change the story:

    tools/make-demo-story.py

The story ("春の一日", one spring day) is the project's own.
"""

import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "game")

# ---- numbers the story uses ----

# Screens.
UP, DOWN = 0, 1
# Background pictures (Csv/data/bg.csv).
BG_STATION, BG_PLATFORM, BG_SEA, BG_MOUNTAIN, BG_LIBRARY, BG_SUNSET = range(6)
# Music (Csv/data/bgm.csv) and sound effects (Csv/data/se.csv).
BGM_TITLE, BGM_MORNING, BGM_EVENING = range(3)
SE_CARD, SE_CHIME, SE_WAVE, SE_PAGE, SE_RAIN, SE_STEP = range(6)
# Colours of setTextColor.
WHITE, ORANGE, CYAN, YELLOW, RED, BLUE = range(6)
# Story parameters (slots 0 and 1 are the reserved answers of automatic choices).
P_RESERVE = 0
P_PLACE = 3      # 1 sea, 2 mountain, 3 library
P_TRUTH = 4      # 1 told the truth, 2 kept silent
P_CLOSE = 5      # how close the two have grown
P_WEATHER = 6    # 0 clear, 1 cloudy, 2 a shower
P_READ = 7       # the letter was read
P_EXTRA = 8      # the extra page is open

# Command slots.
C = dict(
    dispScenarioText_Up=0, dispScenarioText_Down=1, dispScenarioText_Up_Sync=2,
    dispScenarioText_Down_Sync=3, dispSelectScenarioText_Up=4, dispSelectScenarioText_Down=5,
    setActiveScreen=6, clearScreenText=7, setTextColor=8, setTextAlignment=9,
    dispImage=10, hideImage=11, fadeInImage=12, fadeOutImage=13,
    playBGM=14, stopBGM=15, fadeInBGM=16, fadeOutBGM=17, playSE=18, playRepeatSE=19,
    stopAllSE=20, waitTime=21, jumpIndex=22, jumpEqual=23, jumpGreaterThan=24,
    jumpGreaterEqualThan=25, jumpLessThan=26, jumpLessEqualThan=27, jumpNotEqual=28,
    flagOn=29, flagOff=30, setParameter=31, setParameterRandom=32, addParameter=33,
    subParameter=34, loadScriptCsv=35, waitClick=36, initAllParameter=37, ticketJump=38,
    ticketAdd=39, ticketSub=40, moveScene_Ticket=41, freeticketJump=42, moveScene_Main=43,
    moveScene_Title=44, moveScene_Title_Ending=45, noSavedataJump=46,
    loadInterstitialAds=47, playInterstitialAds=48, addClearNumber=49,
    jumpNotEqual_ClearNumber=50,
)

# ---- the scenario table ----

pages = []


def page(up="", down="", up_choice=False, down_choice=False):
    """Adds a scenario page and returns its number. "#n" is a line break."""
    for text in (up, down):
        assert "," not in text, "an ASCII comma would cut the row: " + text
    pages.append((1 if up_choice else 0, up, 1 if down_choice else 0, down))
    return len(pages) - 1


# ---- the scripts ----


class Chapter:
    def __init__(self, number):
        self.number = number
        self.rows = []
        self.labels = {}

    def label(self, name):
        assert name not in self.labels, name
        self.labels[name] = len(self.rows)

    def row(self, command, a1=0, a2=0, a3=0, f1=0.0, f2=0.0, f3=0.0, j=(0, 0, 0, 0)):
        jumps = list(j) + [0] * (4 - len(j))
        self.rows.append([C[command], a1, a2, a3, f1, f2, f3] + jumps)

    # The story's own verbs.
    def up(self, p):
        self.row("dispScenarioText_Up", UP, p)

    def down(self, p):
        self.row("dispScenarioText_Down", DOWN, p)

    def both(self, p):
        # The upper text, and at once the lower one beside it.
        self.row("dispScenarioText_Up", UP, p)
        self.row("dispScenarioText_Down_Sync", DOWN, p)

    def choose(self, p, *targets, screen=DOWN, auto=False):
        command = "dispSelectScenarioText_Down" if screen == DOWN else "dispSelectScenarioText_Up"
        self.row(command, screen, p, 1 if auto else 0, j=targets)

    def jump(self, target):
        self.row("jumpIndex", j=(target,))

    def write(self):
        def field(value):
            if isinstance(value, str):
                assert value in self.labels, "chapter %d: no label %s" % (self.number, value)
                return str(self.labels[value])
            if isinstance(value, float):
                text = ("%.3f" % value).rstrip("0").rstrip(".")
                return text or "0"
            return str(value)

        lines = []
        for i, row in enumerate(self.rows):
            lines.append(",".join([str(i * 10)] + [field(v) for v in row]))
        path = os.path.join(ROOT, "Csv", "script", "script%d.csv" % self.number)
        with open(path, "w", encoding="utf-8", newline="") as out:
            out.write("\n".join(lines) + "\n")


chapters = [Chapter(n) for n in range(6)]

# ============================================================================
# Chapter 0: the title.
# ============================================================================
t = chapters[0]
p_title = page("春の一日#n― 二つの画面の物語 ―", "下のボタンで始めます。")
p_title_again = page("春の一日#n― 二つの画面の物語 ―",
                     "また来てくれて、ありがとう。#n下のボタンで始めます。")
p_resume = page("", "しおりが挟まっています。#n　Ａ続きから読む#n　Ｂ最初から読む",
                down_choice=True)
# The ticket scene sets the progress back to chapter 1 (moveScene_Ticket), so
# the advert is offered only where a story starts afresh, with nothing to lose.
p_offer = page("", "チケットがあると、物語の終わり近くで特別なページが読めます。"
                   "#n　Ａ読みはじめる#n　Ｂ広告を見てチケットをもらう",
               down_choice=True)

t.row("loadInterstitialAds")
t.row("setTextAlignment", UP, 1)
t.row("setTextColor", UP, YELLOW)
t.row("fadeInImage", UP, BG_STATION, f1=1.0)
t.row("playBGM", BGM_TITLE, f1=0.6)
# A reader who has finished the story once is greeted again.
t.row("jumpNotEqual_ClearNumber", f1=0, j=("again",))
t.both(p_title)
t.row("freeticketJump", j=("start",))
t.label("again")
t.both(p_title_again)
t.label("start")
# The title page's own end waits for the press (with its icon); no click wait after it.
t.row("setTextColor", UP, WHITE)
t.row("setTextAlignment", UP, 0)
t.row("clearScreenText", UP)
# A story left in the middle can be resumed.
t.row("noSavedataJump", j=("new",))
t.choose(p_resume, "resume", "restart")
t.label("restart")
t.row("initAllParameter")
t.label("new")
# Nothing saved (or the reader chose to start over): the ticket scene takes nothing.
t.choose(p_offer, "begin", "advert")
t.label("advert")
t.row("moveScene_Ticket")
t.label("begin")
t.label("resume")
t.row("playSE", SE_CHIME, 2, f1=0.8)
t.row("fadeOutBGM", f1=1.0)
t.row("fadeOutImage", UP, f1=0.5)
t.row("moveScene_Main")

# ============================================================================
# Chapter 1: the morning at the station.
# ============================================================================
c = chapters[1]
pages_1 = [
    page("春の朝。駅のホームには、まだ人がまばらだった。線路の向こうの土手に、桜が咲いている。",
         ""),
    page("改札を抜けたところで、聞き慣れた声に呼び止められた。",
         "「おはよう。やっぱり一番乗りだね」"),
    page("",
         "手を振っているのは、幼なじみのミナだった。#n大きなかばんを肩にかけて、少し息を切らしている。"),
    page("",
         "「走ってきたの？」#n「だって、今日は一日遊ぶって約束したでしょう。遅れたら損だもの」"),
    page("ミナとは、家が三軒となりの幼なじみだ。中学で別々の学校になってからも、春休みには、こうして一日だけ出かけるのが二人の決まりになっていた。",
         "「去年は水族館だったよね。一昨年は、動物園」#n「その前は、雨で中止」#n「あれは悲しかった……」"),
    page("売店のシャッターが、がらがらと音を立てて開いた。店のおばさんが、眠そうな顔でこちらに手を振る。",
         "「おはようございます！」#nミナは大きな声であいさつをして、それから、照れたように笑った。"),
    page("電車が来るまで、あと五分。ベンチに並んで座ると、花びらが一枚、ミナの髪に落ちた。",
         "「ねえ、今日はどこへ行く？　行き先、まだ決めてないんだよ」"),
    page("",
         "「決めてないの？」#n「だって、あなたに決めてほしかったんだもの。去年は私が決めたでしょう？」"),
]
p_where = page("", "どこへ行こう。#n　Ａ海へ行く#n　Ｂ山へ行く#n　Ｃ図書館へ行く", down_choice=True)
p_sea = page("", "「海！　まだ冷たいけど、見るだけでも気持ちいいよね」")
p_mountain = page("", "「山かあ。歩きやすい靴で来てよかった」")
p_library = page("", "「図書館？　……ふふ、あなたらしいね。あそこの窓辺の席、好きなんだ」")
p_train = page("遠くで踏切の音が鳴った。銀色の電車が、ゆっくりとホームに入ってくる。",
               "「来た来た。行こう！」")
p_seat = page("窓際の席に座ると、ミナは窓ガラスに額をつけて、流れていく町を眺めはじめた。",
              "「こうしてると、遠足の朝みたい。小学生のころ、よく一緒に行ったよね」")
p_memory = page("そういえば、あのころのミナは、いつも何か書き留めていた。小さな手帳に、見たものを全部。",
                "「今でも書いてるの？　手帳」#n「……内緒」#nミナは笑って、かばんを胸に抱えた。")
p_tunnel = page("電車がトンネルに入ると、窓ガラスに二人の顔が映った。ミナは映った自分に向かって、小さく舌を出してみせた。",
                "「ねえ、覚えてる？　小さいころ、トンネルの中で息を止める遊び、したよね」#n「ミナ、いつも途中で笑っちゃってた」")
p_tunnel_2 = page("トンネルを抜けると、景色がぱっと明るくなった。菜の花の黄色が、線路の両側にどこまでも続いている。",
                  "「きれい……」#nミナは、それきり黙って、窓の外を見ていた。")

# A new story: the chapter and every parameter start afresh.
c.row("initAllParameter")
c.row("setActiveScreen", DOWN)
c.row("fadeInImage", UP, BG_STATION, f1=1.5)
c.row("fadeInBGM", BGM_MORNING, f1=0.7, f2=2.0)
for p in pages_1:
    if pages[p][1]:
        c.up(p)
    if pages[p][3]:
        c.down(p)
c.choose(p_where, "sea", "mountain", "library")
c.label("sea")
c.row("setParameter", P_PLACE, f1=1)
c.down(p_sea)
c.jump("board")
c.label("mountain")
c.row("setParameter", P_PLACE, f1=2)
c.down(p_mountain)
c.jump("board")
c.label("library")
c.row("setParameter", P_PLACE, f1=3)
c.down(p_library)
c.label("board")
c.row("clearScreenText", UP)
c.row("playSE", SE_CHIME, 2, f1=1.0)
c.row("fadeOutImage", UP, f1=0.8)
c.row("fadeInImage", UP, BG_PLATFORM, f1=0.8)
c.up(p_train)
c.down(p_train)
# The doors close; the train waits a moment before it leaves.
c.row("waitTime", f1=1.5)
c.row("clearScreenText", UP)
c.both(p_seat)
c.up(p_memory)
c.down(p_memory)
c.row("clearScreenText", UP)
c.both(p_tunnel)
c.row("clearScreenText", UP)
c.both(p_tunnel_2)
c.row("addParameter", P_CLOSE, f1=1)
c.row("loadScriptCsv", 2)

# ============================================================================
# Chapter 2: where the two of them went.
# ============================================================================
c = chapters[2]
p_sea_1 = page("駅を出ると、すぐに潮の匂いがした。坂を下った先に、青い海が広がっている。",
               "「わあ……！　ねえ、波の音、聞こえる？」")
p_sea_2 = page("砂浜には、まだ誰の足跡もなかった。ミナは靴を脱いで、波打ち際まで走っていく。",
               "「冷たっ！　でも、気持ちいい！」")
p_sea_3 = page("二人で貝殻を拾いながら、砂浜を端から端まで歩いた。桜色の小さな貝を見つけるたびに、ミナは手のひらに載せて見せてくれた。",
               "「これ、持って帰ろう。今日の記念」#n「砂だらけのまま、かばんに入れるの？」#n「いいの。それも記念だから」")
p_sea_4 = page("堤防に座って、売店で買った焼きそばを分けて食べた。海の上を、白い鳥がゆっくりと横切っていく。",
               "「なんだか、ずっと前から、こうしてた気がする」")
p_mountain_1 = page("登山口から一時間。木漏れ日の道を抜けると、町を見下ろす展望台に出た。",
                    "「見て、あそこが私たちの駅だよ。あんなに小さい」")
p_mountain_2 = page("ベンチに座ってお茶を飲んでいると、鳥の声がすぐそばで聞こえた。",
                    "「山の上って、音が遠くまで届くんだね」")
p_mountain_3 = page("ミナはかばんからおにぎりを二つ取り出した。一つは梅、一つは鮭。どちらがどちらかは、食べてみるまでわからないらしい。",
                    "「はい、どっちか選んで」#n「……こっち」#n「あっ、それ鮭だ。いいなあ」")
p_mountain_4 = page("下りの道は、登りよりもずっと短く感じた。木の根をまたぐたびに、ミナは振り返って、こちらの足元を確かめた。",
                    "「気をつけてね。……ほら、手」")
p_library_1 = page("古い図書館は、休日なのに静かだった。高い天井の下、窓から春の光が差し込んでいる。",
                   "「ここ、ここ。この席」#nミナは小声で言って、窓辺の椅子を引いた。")
p_library_2 = page("ページをめくる音だけが、ときどき聞こえる。ミナは一冊の画集を、ゆっくり眺めていた。",
                   "「この絵、小さいころ一緒に見たの、覚えてる？」")
p_library_3 = page("それは、海辺の町を描いた古い絵だった。小さな駅と、桜並木と、手をつないで歩く二人の子ども。",
                   "「私ね、この絵の二人、私たちみたいだって、ずっと思ってたの」#n「……うん。覚えてる」")
p_library_4 = page("閉館を知らせる音楽が流れはじめた。ミナは名残惜しそうに画集を閉じ、そっと棚に戻した。",
                   "「また来ようね。今度は、最後のページまで一緒に見よう」")
p_clear = page("空はどこまでも晴れていた。", "")
p_cloudy = page("薄い雲が、太陽を隠したり見せたりしていた。", "")
p_shower = page("ぱらぱらと、にわか雨が降りだした。二人は慌てて屋根の下に駆け込んだ。",
                "「もう、天気予報、晴れだったのに」")
p_found = page("ふと足元を見ると、ミナのかばんから、小さな手帳が落ちていた。表紙には、見覚えのある字で「未来の私へ」と書いてある。",
               "")
p_ask = page("", "ミナはまだ気づいていない。#n　Ａそっと開いて読む#n　Ｂ読まずに返す#n　Ｃ今日はここまでにする",
             down_choice=True)
p_read = page("いけないと思いながら、最初のページを開いた。そこには、今日の日付と、一行だけが書かれていた。",
              "")
p_read_2 = page("「春になったら、あの人に本当のことを言う」#n……あの人って、誰だろう。",
                "")
p_return = page("手帳を拾って、ミナに差し出した。",
                "「あっ……ありがとう。落としてたんだ」#nミナは少し赤くなって、手帳をかばんの奥にしまった。")
p_break = page("", "今日はここまで。#nまた続きから読めます。")
p_after = page("それから二人は、行きたかった店を順番に回った。古い雑貨屋、坂の上のパン屋、猫が昼寝をしている本屋。ミナは何を見ても楽しそうで、そのたびに小さな声を上げた。",
               "「ねえ、これ見て。この猫、あなたに似てる」#n「どこが」#n「眠そうなところ」")
p_after_2 = page("帽子屋の鏡の前で、ミナは麦わら帽子をかぶって、くるりと回ってみせた。",
                 "「似合う？」#n「夏になったら、それかぶって、また来よう」#nミナは一瞬だけ黙って、それから「うん」と頷いた。")

c.row("jumpEqual", P_PLACE, f1=1, j=("sea",))
c.row("jumpGreaterThan", P_PLACE, f1=2, j=("library",))
c.label("mountain")
c.row("fadeInImage", UP, BG_MOUNTAIN, f1=1.0)
c.row("playRepeatSE", SE_STEP, f1=3, f2=0.6, f3=0.4)
c.both(p_mountain_1)
c.both(p_mountain_2)
c.row("clearScreenText", UP)
c.both(p_mountain_3)
c.row("clearScreenText", UP)
c.both(p_mountain_4)
c.jump("weather")
c.label("sea")
c.row("fadeInImage", UP, BG_SEA, f1=1.0)
c.row("playRepeatSE", SE_WAVE, f1=2, f2=0.8, f3=1.2)
c.both(p_sea_1)
c.both(p_sea_2)
c.row("clearScreenText", UP)
c.both(p_sea_3)
c.row("clearScreenText", UP)
c.both(p_sea_4)
c.row("addParameter", P_CLOSE, f1=1)
c.jump("weather")
c.label("library")
c.row("fadeInImage", UP, BG_LIBRARY, f1=1.0)
c.row("playSE", SE_PAGE, 2, f1=0.5)
c.both(p_library_1)
c.both(p_library_2)
c.row("clearScreenText", UP)
c.both(p_library_3)
c.row("clearScreenText", UP)
c.both(p_library_4)
c.label("weather")
c.row("clearScreenText", UP)
# The weather of the afternoon is left to chance.
c.row("setParameterRandom", P_WEATHER, f1=3)
c.row("jumpGreaterEqualThan", P_WEATHER, f1=2, j=("shower",))
c.row("jumpLessThan", P_WEATHER, f1=1, j=("clear",))
c.up(p_cloudy)
c.jump("found")
c.label("clear")
c.up(p_clear)
c.jump("found")
c.label("shower")
c.row("playSE", SE_RAIN, 1, f1=0.4)
c.both(p_shower)
c.label("found")
# The rain, the waves or the steps fall silent.
c.row("stopAllSE")
c.row("clearScreenText", UP)
c.up(p_found)
c.choose(p_ask, "read", "return", "break")
c.label("read")
c.row("flagOn", P_READ)
c.row("setTextColor", UP, CYAN)
c.row("playSE", SE_PAGE, 2, f1=0.7)
c.up(p_read)
c.up(p_read_2)
c.row("setTextColor", UP, WHITE)
c.row("jumpIndex", j=("return",))
c.label("return")
c.up(p_return)
c.down(p_return)
c.row("jumpNotEqual", P_READ, f1=1, j=("honest",))
c.row("subParameter", P_CLOSE, f1=1)
c.label("honest")
c.row("clearScreenText", UP)
c.both(p_after)
c.row("clearScreenText", UP)
c.both(p_after_2)
c.row("loadScriptCsv", 3)
c.label("break")
c.row("flagOff", P_READ)
c.down(p_break)
c.row("fadeOutBGM", f1=1.0)
c.row("moveScene_Title")

# ============================================================================
# Chapter 3: the way back, and a memory.
# ============================================================================
c = chapters[3]
p_back = page("帰りの電車は、行きよりも空いていた。窓の外が、少しずつ橙色に染まっていく。",
              "「今日、楽しかったね」#nミナは窓の外を見たまま言った。")
p_talk = page("向かいの席では、小さな男の子が、お母さんの膝で眠っていた。その手には、今日拾ったらしい松ぼっくりが握られている。",
              "「かわいいね」#n「ミナも昔、ああやって寝てたよ。帰りの電車で、いつも」#n「うそ。寝てないよ」#n「寝てた」")
p_talk_2 = page("",
                "「……ねえ。来年も、再来年も、こうして出かけられるかな」#n「どうして？」#n「ううん。なんでもない」")
p_doze = page("電車の揺れが心地よくて、いつの間にか目を閉じていた。#n夢の中で、小学生のミナが手帳を広げている。",
              "")
p_dream = page("「ねえ、大きくなったら、何になる？」#n小さなミナが、まっすぐにこちらを見ている。#n　Ａ本当のことを言う#n　Ｂ笑ってごまかす",
               "", up_choice=True)
p_dream_a = page("「……ミナと、ずっと友だちでいる人」#nそう答えると、小さなミナは嬉しそうに手帳に何か書いた。",
                 "")
p_dream_b = page("「まだ、わかんないや」#nそう笑うと、小さなミナは少しつまらなそうに、手帳を閉じた。",
                 "")
p_wake = page("がたん、と電車が揺れて、目が覚めた。", "「起きた？　もうすぐ着くよ」")
p_wake_2 = page("肩が少し重い。見ると、ミナの髪が一本、こちらの袖についていた。どうやら、眠っている間、寄りかかっていたのはこちらのほうだったらしい。",
                "「……ごめん、重かった？」#n「ううん。全然」#nミナは窓の外を見たまま、少しだけ笑った。")

c.row("hideImage", UP)
c.row("dispImage", UP, BG_PLATFORM)
c.row("fadeOutBGM", f1=1.5)
# A fade-in asked for while the fade-out runs would be dropped: wait it out.
c.row("waitTime", f1=1.6)
c.row("fadeInBGM", BGM_EVENING, f1=0.6, f2=2.0)
c.both(p_back)
c.row("clearScreenText", UP)
c.both(p_talk)
c.down(p_talk_2)
c.row("clearScreenText", UP)
c.up(p_doze)
# The dream answers by itself: the letter, read or not, decides it.
c.row("setParameter", P_RESERVE, f1=1)
c.row("jumpNotEqual", P_READ, f1=1, j=("dream",))
c.row("setParameter", P_RESERVE, f1=0)
c.label("dream")
c.row("clearScreenText", UP)
c.row("setTextColor", UP, CYAN)
c.choose(p_dream, "dream_a", "dream_b", screen=UP, auto=True)
c.label("dream_a")
c.up(p_dream_a)
c.row("addParameter", P_CLOSE, f1=1)
c.jump("wake")
c.label("dream_b")
c.up(p_dream_b)
c.label("wake")
c.row("setTextColor", UP, WHITE)
c.row("clearScreenText", UP)
c.row("playSE", SE_CHIME, 2, f1=0.6)
c.both(p_wake)
c.row("clearScreenText", UP)
c.both(p_wake_2)
c.row("loadScriptCsv", 4)

# ============================================================================
# Chapter 4: the sunset.
# ============================================================================
c = chapters[4]
p_sunset = page("駅に降りると、空は一面の夕焼けだった。朝に見た桜が、赤い光の中で揺れている。",
                "「ねえ。ちょっとだけ、話してもいい？」")
p_walk = page("改札を出て、いつもの商店街を並んで歩く。パン屋の前を通ると、焼きたての匂いがした。朝と同じ道なのに、夕方に歩くと、なんだか知らない町のように見える。",
              "「今日、一日が短かったね」#n「ミナが寄り道ばっかりするから」#n「それも楽しかったでしょう？」")
p_confess = page("",
                 "「今日ね、本当は言いたいことがあったの。ずっと前から、手帳に書いてたこと」#nミナは手帳を取り出して、ぎゅっと握った。")
p_bench = page("駅前の小さな公園で、二人はブランコに並んで座った。子どものころ、ここでどちらが高くこげるか競争したことを、ふと思い出す。夕焼けの赤が、砂場の上に長い影を落としていた。",
               "「覚えてる？　ここで、いつも最後まで残ってたの、私たちだけだったね」#n「暗くなるまで帰らなくて、二人とも怒られた」")
p_close = page("ミナの声は、少しだけ震えていた。", "")
p_far = page("ミナは、言いかけた言葉を飲み込んだように見えた。", "")
p_answer = page("", "どうしよう。#n　Ａ手帳を見たことを話す#n　Ｂ黙って聞く", down_choice=True)
p_truth = page("", "「ごめん。実は、昼間、手帳の最初のページを見ちゃったんだ」#nミナは目を丸くして、それから、ふっと笑った。")
p_truth_2 = page("", "「……そっか。じゃあ、もう言わなくても、わかっちゃったね」")
p_silent = page("", "黙って、ミナの言葉を待った。#n「あのね。これからも、こうして一緒に出かけてくれる？」")
# No advert here: the ticket scene would set the story back to chapter 1. A
# reader without a ticket is told where one is to be had, and reads on.
p_extra_ask = page("", "ミナの手帳の最後のページを読みますか？#n　Ａチケットを１枚使って読む#n　Ｂ読まずに進む",
                   down_choice=True)
p_no_ticket = page("", "チケットがありません。#nチケットは、タイトル画面で広告を見るともらえます。#n今回は読まずに進みます。")
p_use_ticket = page("", "チケットを１枚使いました。")

c.row("fadeOutImage", UP, f1=0.5)
c.row("fadeInImage", UP, BG_SUNSET, f1=1.5)
c.row("setTextAlignment", DOWN, 1)
c.both(p_sunset)
c.row("setTextAlignment", DOWN, 0)
c.row("clearScreenText", UP)
c.both(p_walk)
c.row("clearScreenText", UP)
c.both(p_bench)
c.down(p_confess)
c.row("jumpLessEqualThan", P_CLOSE, f1=1, j=("far",))
c.up(p_close)
c.jump("answer")
c.label("far")
c.up(p_far)
c.label("answer")
c.choose(p_answer, "truth", "silent")
c.label("truth")
c.row("setParameter", P_TRUTH, f1=1)
c.down(p_truth)
c.down(p_truth_2)
c.jump("extra")
c.label("silent")
c.row("setParameter", P_TRUTH, f1=2)
c.down(p_silent)
c.label("extra")
c.row("clearScreenText", UP)
c.choose(p_extra_ask, "want", "skip")
c.label("want")
c.row("ticketJump", j=("use",))
c.down(p_no_ticket)
c.jump("skip")
c.label("use")
c.row("ticketSub")
c.down(p_use_ticket)
c.row("setParameter", P_EXTRA, f1=1)
c.label("skip")
c.row("loadScriptCsv", 5)

# ============================================================================
# Chapter 5: the end of the day.
# ============================================================================
c = chapters[5]
p_extra = page("手帳の最後のページには、今日の日付の下に、もう一行だけ書き足されていた。",
               "「言えた。ちゃんと、言えた」")
p_end_truth = page("二人で歩く帰り道。ミナはもう、手帳をかばんの奥にしまわなかった。",
                   "「次は、どこへ行こうか」#n「今度は、あなたが決めてね」")
p_end_silent = page("言葉は少なかったけれど、並んで歩く影は、朝よりも近くにあった。",
                    "「また明日ね」#nミナはそう言って、角を曲がっていった。")
p_night = page("その夜、机の上に、ミナから借りたままの鉛筆が一本、転がっていた。明日、返しに行こう。それを口実に、また少し話せるかもしれない。",
               "窓の外では、春の風が、桜の枝を静かに揺らしていた。")
p_next = page("次の朝。鉛筆を返しに行くと、ミナはもう玄関の前で待っていた。手には、あの小さな手帳。表紙の文字が、昨日より少しだけ大きく見えた。",
              "「おはよう。ねえ、次の行き先、もう決めた？」")
p_fin = page("― おしまい ―", "遊んでくれて、ありがとう。#nはじめてのクリアの記念に、チケットを１枚どうぞ。")
p_fin_again = page("― おしまい ―", "また遊んでくれて、ありがとう。")

c.row("jumpNotEqual", P_EXTRA, f1=1, j=("ending",))
c.row("setTextColor", UP, YELLOW)
c.row("playSE", SE_PAGE, 2, f1=0.7)
c.both(p_extra)
c.row("setTextColor", UP, WHITE)
c.label("ending")
c.row("clearScreenText", UP)
c.row("jumpEqual", P_TRUTH, f1=2, j=("silent",))
c.both(p_end_truth)
c.jump("fin")
c.label("silent")
c.both(p_end_silent)
c.label("fin")
c.row("clearScreenText", UP)
c.both(p_night)
c.row("clearScreenText", UP)
c.row("waitTime", f1=1.0)
c.both(p_next)
c.row("fadeOutBGM", f1=2.0)
c.row("fadeOutImage", UP, f1=2.0)
c.row("clearScreenText", UP)
c.row("clearScreenText", DOWN)
c.row("stopBGM")
c.row("setTextAlignment", UP, 1)
c.row("setTextAlignment", DOWN, 1)
c.row("addClearNumber")
c.row("jumpNotEqual_ClearNumber", f1=1, j=("again",))
c.row("ticketAdd")
c.row("dispScenarioText_Up_Sync", UP, p_fin)
c.down(p_fin)
c.jump("close")
c.label("again")
c.row("dispScenarioText_Up_Sync", UP, p_fin_again)
c.down(p_fin_again)
c.label("close")
c.row("playSE", SE_CARD, 2, f1=1.0)
c.row("waitClick")
c.row("hideImage", DOWN)
c.row("setTextAlignment", UP, 0)
c.row("setTextAlignment", DOWN, 0)
c.row("playInterstitialAds")
c.row("moveScene_Title_Ending")


def main():
    for chapter in chapters:
        chapter.write()
    path = os.path.join(ROOT, "Csv", "scenario", "scenario.csv")
    with open(path, "w", encoding="utf-8", newline="") as out:
        for i, (up_kind, up, down_kind, down) in enumerate(pages):
            out.write("%d,%d,%s,%d,%s\n" % (i, up_kind, up, down_kind, down))
    used = sorted({row[0] for chapter in chapters for row in chapter.rows})
    missing = [name for name, slot in C.items() if slot not in used]
    if missing:
        print("commands no row uses:", ", ".join(missing))


if __name__ == "__main__":
    main()
