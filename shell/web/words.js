// SPDX-License-Identifier: MIT
// The page's own words (the bar, the status line, the touch controls, the
// loading and offline messages; not the game's dialogs, which keep the
// game's texts) in the page's language: Japanese where the browser prefers
// Japanese, English otherwise. `?lang=ja` or `?lang=en` chooses one
// (choose_language.js).
//
// A word is a string or a function of its arguments; every key is in every
// language.
import { chooseLanguage } from './choose_language.js';

// The courses' names (the game's window captions name them so).
const COURSE_NAMES = {
  en: ['Dial-up', 'ISDN', 'ADSL', 'Optical fibre'],
  ja: ['ダイヤルアップ', 'ISDN', 'ADSL', '光'],
};

const WORDS = {
  en: {
    // The bar and the game's messages.
    bar: 'Page controls',
    fullScreen: 'Full screen',
    fullScreenRefused: (why) => `Full screen refused: ${why}`,
    newGame: 'New game',
    replayLink: 'Download the replay of this game',
    soundHint: 'Click or press a key for sound.',
    licences: 'Licences',
    // {name} marks where the page's link to `name` goes.
    licencesText: 'velno: MIT License ({LICENSE.txt}). The page also carries glyphs of the IPA ' +
      'fonts (IPA Font License Agreement v1.0), music played with the TimGM6mb soundfont (GNU GPL ' +
      'version 2), and in velno.wasm wasi-libc with parts of musl and cloudlibc (CC0-1.0, MIT, ' +
      'BSD-2-Clause) and LLVM\'s libc++ (Apache-2.0 with LLVM exceptions): {third-party.txt}.',
    demoPlaying: 'The built-in player is playing.',
    replayPlaying: 'Playing a replay back.',
    hiScoreNotKept: (why) => `The high score could not be kept: ${why}.`,
    replayStopped: 'The replay was stopped.',
    replayDiffers: (difference) => `The playback differs from the recording: ${difference}.`,
    replayEnded: 'The replay ended as recorded.',
    gameOver: 'Game over.',
    score: (score) => `Score: ${score}.`,
    hiScore: (hi) => `High score: ${hi}.`,
    declined: 'No game: the story was not agreed to or no course was chosen.',
    tooLarge: (mib, size) => `larger than the ${mib} MiB limit (${size} bytes)`,
    tooLargeStream: (mib, limit) => `larger than the ${mib} MiB limit (more than ${limit} bytes)`,
    notReplay: (why) => `not a replay this game can play: ${why}`,
    loadFailed: (why) => `The game could not be loaded: ${why}`,
    // The canvas as an image, by the page's state.
    canvasLoading: '模造MassPoster, the game\'s window: loading',
    canvasDialog: '模造MassPoster, the game\'s window, behind the dialog',
    canvasPlayer: '模造MassPoster, the game\'s window: your game',
    canvasDemo: '模造MassPoster, the game\'s window: the built-in player\'s game',
    canvasReplay: '模造MassPoster, the game\'s window: a replay',
    canvasOver: (score) => `模造MassPoster, the game's window: the last frame of the game, score ${score}`,
    canvasIdle: '模造MassPoster, the game\'s window: no game',
    // The dialogs' own parts (their texts are the game's).
    close: 'Close',
    // The switch of the page's language.
    languageSwitch: 'Language',

    // Loading, offline and delivery.
    loading: 'Loading the game',
    loadingShare: (percent) => `Loading the game: ${percent} %`,
    loadingBytes: (kilobytes) => `Loading the game: ${kilobytes} kB`,
    fromFile: 'Opened as a file, the page cannot load the game: serve its folder over HTTP ' +
      '(for example with python3 -m http.server run in it) and open http://localhost:8000/ instead.',

    // Layout and touch controls.
    touchControls: 'Touch controls',
    touchLeft: 'Left',
    touchRight: 'Right',
    touchFire: 'Fire',

    // The high-score board.
    boardOpen: 'Board',
    boardTitle: 'High-score board',
    boardName: 'Name',
    boardSend: 'Send to the board',
    boardSending: 'Sending the game to the board…',
    boardRank: (rank, course) => `Rank ${rank} on the board of ${COURSE_NAMES.en[course]}.`,
    boardDailyRank: (rank) => `Rank ${rank} on today's daily challenge.`,
    boardRefused: (why) => `The board did not take the game: ${why}`,
    boardUnreachable: 'The board could not be reached: try again.',
    boardNameEmpty: 'Type a name to send the game under.',
    boardNameLong: (max) => `A name is at most ${max} characters.`,
    boardCourse: 'Course',
    boardKind: 'Runs',
    boardAllTime: 'All time',
    boardDaily: 'Today\'s daily challenge',
    boardCaptionAll: (course) => `The best runs of ${COURSE_NAMES.en[course]}, all time`,
    boardCaptionDaily: (course, date) => `The best runs of ${COURSE_NAMES.en[course]}, daily challenge of ${date}`,
    boardRankHead: 'Rank',
    boardPlayer: 'Name',
    boardScore: 'Score',
    boardTime: 'Time',
    boardDate: 'Date',
    boardReplay: 'Replay',
    boardWatch: 'Watch',
    boardWatchName: (name) => `Watch the run of ${name}`,
    boardLoading: 'Reading the board…',
    boardEmpty: 'No runs yet.',
    boardBadAnswer: 'not an answer of the board',
    boardUnreachableShort: 'no answer',
    boardNotRead: (why) => `The board could not be read: ${why}`,
    courseName: (course) => COURSE_NAMES.en[course],
    dailyPlaying: (date, course) => `The daily challenge of ${date}, ${COURSE_NAMES.en[course]}.`,
  },
  ja: {
    // The bar and the game's messages.
    bar: 'ページの操作',
    fullScreen: '全画面表示',
    fullScreenRefused: (why) => `全画面表示にできませんでした: ${why}`,
    newGame: '新しいゲーム',
    replayLink: 'このゲームのリプレイをダウンロード',
    soundHint: '音を出すには、クリックするかキーを押してください。',
    licences: 'ライセンス',
    licencesText: 'velno: MIT ライセンス ({LICENSE.txt})。このページには、IPA フォントのグリフ' +
      ' (IPA フォントライセンス v1.0)、TimGM6mb サウンドフォントで演奏した音楽 (GNU GPL バージョン 2)、' +
      'velno.wasm の中に musl と cloudlibc の一部を含む wasi-libc (CC0-1.0、MIT、BSD-2-Clause) と ' +
      'LLVM の libc++ (Apache-2.0 LLVM 例外付き) も含まれています: {third-party.txt}。',
    demoPlaying: 'デモプレイ中です。',
    replayPlaying: 'リプレイを再生しています。',
    hiScoreNotKept: (why) => `ハイスコアを保存できませんでした: ${why}。`,
    replayStopped: 'リプレイを停止しました。',
    replayDiffers: (difference) => `再生結果が記録と一致しません: ${difference}。`,
    replayEnded: 'リプレイは記録どおりに終わりました。',
    gameOver: 'ゲームオーバーです。',
    score: (score) => `スコアは${score}点でした。`,
    hiScore: (hi) => `ハイスコアは${hi}点です。`,
    declined: 'ストーリーに同意されなかったか、コースが選ばれなかったため、ゲームは始まりません。',
    tooLarge: (mib, size) => `上限の ${mib} MiB を超えています (${size} バイト)`,
    tooLargeStream: (mib, limit) => `上限の ${mib} MiB を超えています (${limit} バイト超)`,
    notReplay: (why) => `このゲームで再生できるリプレイではありません: ${why}`,
    loadFailed: (why) => `ゲームを読み込めませんでした: ${why}`,
    canvasLoading: '模造MassPoster のゲーム画面: 読み込み中',
    canvasDialog: '模造MassPoster のゲーム画面 (ダイアログの後ろ)',
    canvasPlayer: '模造MassPoster のゲーム画面: プレイ中',
    canvasDemo: '模造MassPoster のゲーム画面: デモプレイ中',
    canvasReplay: '模造MassPoster のゲーム画面: リプレイ再生中',
    canvasOver: (score) => `模造MassPoster のゲーム画面: ゲームの最後の画面、スコア${score}点`,
    canvasIdle: '模造MassPoster のゲーム画面: ゲームなし',
    close: '閉じる',
    languageSwitch: '言語',

    // Loading, offline and delivery.
    loading: 'ゲームを読み込んでいます',
    loadingShare: (percent) => `ゲームを読み込んでいます: ${percent} %`,
    loadingBytes: (kilobytes) => `ゲームを読み込んでいます: ${kilobytes} kB`,
    fromFile: 'ファイルとして開いたページはゲームを読み込めないので、このフォルダーを HTTP で配信して' +
      '(たとえばフォルダー内で python3 -m http.server を実行して)http://localhost:8000/ を開いてください。',

    // Layout and touch controls.
    touchControls: 'タッチ操作',
    touchLeft: '左',
    touchRight: '右',
    touchFire: '発射',

    boardOpen: 'ランキング',
    boardTitle: 'ハイスコアランキング',
    boardName: '名前',
    boardSend: 'ランキングに送る',
    boardSending: 'ゲームをランキングに送っています…',
    boardRank: (rank, course) => `${COURSE_NAMES.ja[course]}のランキングで${rank}位です。`,
    boardDailyRank: (rank) => `今日のデイリーチャレンジで${rank}位です。`,
    boardRefused: (why) => `ランキングに受け付けられませんでした: ${why}`,
    boardUnreachable: 'ランキングのサーバーにつながりませんでした。もう一度送ってください。',
    boardNameEmpty: '送る名前を入力してください。',
    boardNameLong: (max) => `名前は${max}文字までです。`,
    boardCourse: 'コース',
    boardKind: '期間',
    boardAllTime: '全期間',
    boardDaily: '今日のデイリーチャレンジ',
    boardCaptionAll: (course) => `${COURSE_NAMES.ja[course]}の全期間のランキング`,
    boardCaptionDaily: (course, date) => `${COURSE_NAMES.ja[course]}の${date}のデイリーチャレンジのランキング`,
    boardRankHead: '順位',
    boardPlayer: '名前',
    boardScore: 'スコア',
    boardTime: '時間',
    boardDate: '日付',
    boardReplay: '再生',
    boardWatch: '再生',
    boardWatchName: (name) => `${name} のプレイを再生`,
    boardLoading: 'ランキングを読み込んでいます…',
    boardEmpty: 'まだ記録がありません。',
    boardBadAnswer: 'ランキングのサーバーの応答ではありません',
    boardUnreachableShort: '応答がありません',
    boardNotRead: (why) => `ランキングを読み込めませんでした: ${why}`,
    courseName: (course) => COURSE_NAMES.ja[course],
    dailyPlaying: (date, course) => `${date} のデイリーチャレンジ (${COURSE_NAMES.ja[course]}) です。`,
  },
};

export const language = chooseLanguage(location.search,
  navigator.languages?.length ? navigator.languages : [navigator.language ?? '']);

// The word `key` in the page's language, given `args` where it takes some.
export function word(key, ...args) {
  const w = WORDS[language][key] ?? WORDS.en[key];
  if (w === undefined) throw new Error(`no word for ${key}`);
  return typeof w === 'function' ? w(...args) : w;
}
