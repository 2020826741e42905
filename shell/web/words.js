// SPDX-License-Identifier: MIT
// The page's own words (the bar, the status line, the touch controls, the
// loading and offline messages, the board; not the game's dialogs, whose
// texts velno.wasm gives) in the page's language: Japanese where the browser
// prefers Japanese, English otherwise; `?lang=ja` or `?lang=en` chooses one
// (choose_language.js).
//
// One catalogue holds the game's texts and these: each word here is its
// Japanese text, the catalogue's message id (po/make-pot.sh reads this file),
// and its English is po/en.po's translation, which the build turns into
// page_english.js (po/po-table.cmake). {0}, {1} stand for a word's
// arguments in the order they are given; {name} in licencesText marks where
// the page's link to `name` goes.
import { chooseLanguage } from './choose_language.js';
import { ENGLISH } from './page_english.js';

// A text of the catalogue: its message context and its Japanese text.
const NC_ = (context, text) => ({ context, text });

// The courses' names, as the game's window captions and the course dialog
// name them.
const COURSE_NAMES = [
  NC_('course name', 'ダイヤルアップ'),
  NC_('course name', 'ISDN'),
  NC_('course name', 'ADSL'),
  NC_('course name', '光'),
];
// The arguments of a word that are a course's number (0 to 3), shown as its
// name.
const COURSE_ARGS = {
  boardRank: [1], boardCaptionAll: [0], boardCaptionDaily: [0], dailyPlaying: [1],
};

const WORDS = {
  // The bar and the game's messages.
  // TRANSLATORS: the web page's own words; {0} and {1} are the word's
  // arguments, {name} a link (keep them as they are).
  bar: NC_('page', 'ページの操作'),
  fullScreen: NC_('page', '全画面表示'),
  fullScreenRefused: NC_('page', '全画面表示にできませんでした: {0}'),
  newGame: NC_('page', '新しいゲーム'),
  replayLink: NC_('page', 'このゲームのリプレイをダウンロード'),
  soundHint: NC_('page', '音を出すには、クリックするかキーを押してください。'),
  licences: NC_('page', 'ライセンス'),
  licencesText: NC_('page', 'velno: MIT ライセンス ({LICENSE.txt})。このページには、IPA フォントのグリフ (IPA フォントライセンス v1.0)、TimGM6mb サウンドフォントで演奏した音楽 (GNU GPL バージョン 2)、velno.wasm の中に musl と cloudlibc の一部を含む wasi-libc (CC0-1.0、MIT、BSD-2-Clause) と LLVM の libc++ (Apache-2.0 LLVM 例外付き)、動画の保存に使う mediabunny (MPL-2.0) も含まれています: {third-party.txt}。'),
  demoPlaying: NC_('page', 'デモプレイ中です。'),
  replayPlaying: NC_('page', 'リプレイを再生しています。'),
  hiScoreNotKept: NC_('page', 'ハイスコアを保存できませんでした: {0}。'),
  replayStopped: NC_('page', 'リプレイを停止しました。'),
  replayDiffers: NC_('page', '再生結果が記録と一致しません: {0}。'),
  replayEnded: NC_('page', 'リプレイは記録どおりに終わりました。'),
  gameOver: NC_('page', 'ゲームオーバーです。'),
  score: NC_('page', 'スコアは{0}点でした。'),
  hiScore: NC_('page', 'ハイスコアは{0}点です。'),
  declined: NC_('page', 'ストーリーに同意されなかったか、コースが選ばれなかったため、ゲームは始まりません。'),
  tooLarge: NC_('page', '上限の {0} MiB を超えています ({1} バイト)'),
  tooLargeStream: NC_('page', '上限の {0} MiB を超えています ({1} バイト超)'),
  notReplay: NC_('page', 'このゲームで再生できるリプレイではありません: {0}'),
  loadFailed: NC_('page', 'ゲームを読み込めませんでした: {0}'),
  // The canvas as an image, by the page's state.
  canvasLoading: NC_('page', '模造MassPoster のゲーム画面: 読み込み中'),
  canvasDialog: NC_('page', '模造MassPoster のゲーム画面 (ダイアログの後ろ)'),
  canvasPlayer: NC_('page', '模造MassPoster のゲーム画面: プレイ中'),
  canvasDemo: NC_('page', '模造MassPoster のゲーム画面: デモプレイ中'),
  canvasReplay: NC_('page', '模造MassPoster のゲーム画面: リプレイ再生中'),
  canvasOver: NC_('page', '模造MassPoster のゲーム画面: ゲームの最後の画面、スコア{0}点'),
  canvasIdle: NC_('page', '模造MassPoster のゲーム画面: ゲームなし'),
  // The dialogs' own parts (their texts are the game's).
  close: NC_('page', '閉じる'),
  // The switch of the page's language.
  languageSwitch: NC_('page', '言語'),

  // Loading, offline and delivery.
  loading: NC_('page', 'ゲームを読み込んでいます'),
  loadingShare: NC_('page', 'ゲームを読み込んでいます: {0} %'),
  loadingBytes: NC_('page', 'ゲームを読み込んでいます: {0} kB'),
  fromFile: NC_('page', 'ファイルとして開いたページはゲームを読み込めないので、このフォルダーを HTTP で配信して(たとえばフォルダー内で python3 -m http.server を実行して)http://localhost:8000/ を開いてください。'),

  // Layout and touch controls.
  touchControls: NC_('page', 'タッチ操作'),
  touchLeft: NC_('page', '左'),
  touchRight: NC_('page', '右'),
  touchFire: NC_('page', '発射'),

  // The high-score board.
  boardOpen: NC_('page', 'ランキング'),
  boardTitle: NC_('page', 'ハイスコアランキング'),
  boardName: NC_('page', '名前'),
  boardSend: NC_('page', 'ランキングに送る'),
  boardSending: NC_('page', 'ゲームをランキングに送っています…'),
  boardRank: NC_('page', '{1}のランキングで{0}位です。'),
  boardDailyRank: NC_('page', '今日のデイリーチャレンジで{0}位です。'),
  boardRefused: NC_('page', 'ランキングに受け付けられませんでした: {0}'),
  boardUnreachable: NC_('page', 'ランキングのサーバーにつながりませんでした。もう一度送ってください。'),
  boardNameEmpty: NC_('page', '送る名前を入力してください。'),
  boardNameLong: NC_('page', '名前は{0}文字までです。'),
  boardCourse: NC_('page', 'コース'),
  boardKind: NC_('page', '期間'),
  boardAllTime: NC_('page', '全期間'),
  boardDaily: NC_('page', '今日のデイリーチャレンジ'),
  boardCaptionAll: NC_('page', '{0}の全期間のランキング'),
  boardCaptionDaily: NC_('page', '{0}の{1}のデイリーチャレンジのランキング'),
  boardRankHead: NC_('page column', '順位'),
  boardPlayer: NC_('page column', '名前'),
  boardScore: NC_('page column', 'スコア'),
  boardTime: NC_('page column', '時間'),
  boardDate: NC_('page column', '日付'),
  boardReplay: NC_('page column', '再生'),
  boardWatch: NC_('page', '再生'),
  boardWatchName: NC_('page', '{0} のプレイを再生'),
  boardLoading: NC_('page', 'ランキングを読み込んでいます…'),
  boardEmpty: NC_('page', 'まだ記録がありません。'),
  boardBadAnswer: NC_('page', 'ランキングのサーバーの応答ではありません'),
  boardUnreachableShort: NC_('page', '応答がありません'),
  boardNotRead: NC_('page', 'ランキングを読み込めませんでした: {0}'),
  dailyPlaying: NC_('page', '{0} のデイリーチャレンジ ({1}) です。'),

  // The replay player's controls and the video of a game.
  playback: NC_('page', 'リプレイの操作'),
  playbackStart: NC_('page', '最初へ (Home)'),
  playbackBack: NC_('page', '10 秒戻る (PageUp)'),
  playbackStepBack: NC_('page', '一時停止して 1 ティック戻る (←)'),
  playbackPause: NC_('page', '一時停止 (スペース)'),
  playbackResume: NC_('page', '再生を続ける (スペース)'),
  playbackStep: NC_('page', '一時停止して 1 ティック進む (→)'),
  playbackForward: NC_('page', '10 秒進む (PageDown)'),
  playbackEnd: NC_('page', '最後へ (End)'),
  playbackSlower: NC_('page', '遅く (-)'),
  playbackFaster: NC_('page', '速く (+)'),
  playbackScrubber: NC_('page', 'リプレイの再生位置'),
  // TRANSLATORS: {0} of {1} ticks, the time {2} of {3} (m:ss.s), the speed {4} (1/4 to 8).
  playbackPosition: NC_('page', '{0} / {1} ティック、{2} / {3}、{4} 倍速'),
  playbackPositionPaused: NC_('page', '{0} / {1} ティック、{2} / {3}、{4} 倍速、一時停止中'),
  saveVideo: NC_('page', '動画を保存'),
  saveVideoNoCodec: NC_('page', '動画を保存 (このブラウザーでは動画を作れません)'),
  saveVideoProgress: NC_('page', '動画を作っています: {0} %'),
  saveVideoDone: NC_('page', '動画を保存しました: {0}'),
  saveVideoNoSound: NC_('page', '動画を保存しました: {0} (このブラウザーでは音声を作れないため音なし)'),
  saveVideoFailed: NC_('page', '動画を作れませんでした: {0}'),
};

export const language = chooseLanguage(location.search,
  navigator.languages?.length ? navigator.languages : [navigator.language ?? '']);

// A text of the catalogue in the page's language (the Japanese where the
// catalogue has no translation).
function translate({ context, text }) {
  if (language === 'ja') return text;
  return ENGLISH.get(`${context}\u0004${text}`) ?? text;
}

// The word `key` in the page's language, given `args` where it takes some.
export function word(key, ...args) {
  if (key === 'courseName') return translate(COURSE_NAMES[args[0]]);
  const w = WORDS[key];
  if (w === undefined) throw new Error(`no word for ${key}`);
  const courses = COURSE_ARGS[key] ?? [];
  return translate(w).replace(/\{(\d)\}/g, (all, i) => {
    const arg = args[Number(i)];
    return String(courses.includes(Number(i)) ? translate(COURSE_NAMES[arg]) : arg);
  });
}
